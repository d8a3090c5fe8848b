# The fence between the rooms, tried on the targets themselves: each row names a target, the
# headers its code must see, and headers of rooms it does not name that it must not see.
#   pmtest_fence_row(TARGET SEES headers... BLIND headers...)
function(pmtest_fence_row target)
    cmake_parse_arguments(PARSE_ARGV 1 ROW "" "" "SEES;BLIND")
    string(JOIN "|" sees ${ROW_SEES})
    string(JOIN "|" blind ${ROW_BLIND})
    add_test(NAME fence_test:${target} COMMAND ${CMAKE_COMMAND}
        -DCOMPILER=${CMAKE_CXX_COMPILER}
        "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,|>"
        -DSEES=${sees} -DBLIND=${blind}
        -DPROBE=${CMAKE_CURRENT_BINARY_DIR}/fence_${target}.cpp
        -P ${CMAKE_CURRENT_LIST_DIR}/probe.cmake)
endfunction()

pmtest_fence_row(modbus SEES modbus/crc16.h BLIND serial/serial_port.h exchange/exchange.h)
pmtest_fence_row(serial SEES serial/serial_port.h
    BLIND modbus/crc16.h exchange/exchange.h form/form_state.h)
pmtest_fence_row(exchange SEES exchange/exchange.h serial/serial_port.h modbus/crc16.h
    BLIND record/csv_record.h form/form_state.h app/main_window.h)
# The record sees the exchanges it writes, not the line they ran on.
pmtest_fence_row(record SEES record/csv_record.h exchange/exchange.h modbus/crc16.h
    BLIND serial/serial_port.h form/form_state.h app/main_window.h)
pmtest_fence_row(form SEES form/form_state.h form/port_handlers.h form/polling.h
    form/address_tool.h widgets/hex_box.h exchange/exchange.h modbus/crc16.h
    BLIND record/csv_record.h app/main_window.h)
# The form's widgets know nothing of the form, its exchanges or the line.
pmtest_fence_row(widgets SEES widgets/hex_box.h
    BLIND form/form_state.h exchange/exchange.h serial/serial_port.h modbus/crc16.h)
pmtest_fence_row(app SEES app/main_window.h form/port_handlers.h modbus/crc16.h)
# The monitor's data sees the exchanges it keeps, not the window that shows them.
pmtest_fence_row(monitor_data SEES monitor_data/trend_model.h exchange/exchange.h modbus/crc16.h
    BLIND record/csv_record.h app/main_window.h app/monitor/monitor_window.h serial/serial_port.h form/form_state.h)
# The simulator sees the pure MODBUS room and its own files, not the tree around it.
pmtest_fence_row(pmsim_lib SEES sensor.h modbus/crc16.h
    BLIND serial/serial_port.h app/main_window.h tools/pmsim/sensor.h tests/support/pty_peer.h)
pmtest_fence_row(pmcli SEES exchange/exchange.h record/csv_record.h serial/serial_port.h
    BLIND form/form_state.h app/main_window.h)
# What a room names is not passed on: a test of the record sees the line only if it names it.
pmtest_fence_row(record_test SEES record/csv_record.h exchange/exchange.h modbus/crc16.h
    BLIND serial/serial_port.h form/form_state.h)
# Co-location arithmetic: standard library only, it names no room.
pmtest_fence_row(evaluate SEES evaluate/evaluator.h
    BLIND modbus/crc16.h serial/serial_port.h exchange/exchange.h form/form_state.h)
# The co-location's readers see the arithmetic and nothing of the exchanges.
pmtest_fence_row(colocation SEES colocation/record_reader.h evaluate/evaluator.h
    BLIND exchange/exchange.h serial/serial_port.h modbus/crc16.h app/main_window.h)
# The report sees the evaluation's results and nothing of the line or the window.
pmtest_fence_row(report SEES report/pdf_report.h evaluate/evaluation.h
    BLIND colocation/record_reader.h exchange/exchange.h serial/serial_port.h modbus/crc16.h
    form/form_state.h app/main_window.h)
# The words see the data they word, nothing above it.
pmtest_fence_row(words SEES words/said.h serial/open_failure.h modbus/exchange_judge.h
    BLIND exchange/exchange.h record/csv_record.h form/form_state.h app/main_window.h)
# The results database sees the record and the protocol, not the line nor anything above it.
pmtest_fence_row(results SEES results/results_sink.h record/record_fields.h exchange/exchange.h modbus/crc16.h
    BLIND serial/serial_port.h form/form_state.h app/main_window.h)
