# Sourced by the shell tests and benchmarks: a temporary folder and the background processes
# they start, all ended and removed on every way out.
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
