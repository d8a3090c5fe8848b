#!/usr/bin/env python3
# A line that answers every request with the same bytes, whatever it asked: a pseudo-terminal
# whose far end is reached through the link LINK. Prints "ready" once the link is there.
# Usage: fixed_reply_peer.py LINK HEX_REPLY
import os
import sys
import time
import tty

link, reply = sys.argv[1], bytes.fromhex(sys.argv[2])
master, slave = os.openpty()
tty.setraw(slave)
os.symlink(os.ttyname(slave), link)
# The far end alone holds the terminal's other side, so that no holder of it is seen.
os.close(slave)
print("ready", flush=True)
pending = b""
while True:
    try:
        chunk = os.read(master, 256)
    except OSError:  # nobody has the terminal open just now
        time.sleep(0.01)
        continue
    pending += chunk
    # Each request of pmcli's is eight bytes.
    while len(pending) >= 8:
        pending = pending[8:]
        os.write(master, reply)
