// A plain MODBUS RTU slave built on libmodbus, as an independent peer: device address 1,
// holding registers 0 to 3 with the values given, at 9600 baud 8N1, until killed.
// Usage: modbus_rtu_peer DEVICE PM25 PM10 TEMPERATURE HUMIDITY (in tenths)
#include <errno.h>
#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char* argv[]) {
    if (argc != 6) {
        fprintf(stderr, "usage: %s DEVICE PM25 PM10 TEMPERATURE HUMIDITY\n", argv[0]);
        return 2;
    }
    modbus_t* ctx = modbus_new_rtu(argv[1], 9600, 'N', 8, 1);
    modbus_mapping_t* map = modbus_mapping_new(0, 0, 4, 0);
    if (ctx == NULL || map == NULL)
        return 1;
    for (int i = 0; i < 4; ++i)
        map->tab_registers[i] = (uint16_t)atoi(argv[2 + i]);
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0) {
        fprintf(stderr, "modbus_rtu_peer: %s\n", modbus_strerror(errno));
        return 1;
    }
    fprintf(stderr, "modbus_rtu_peer: ready\n");
    unsigned requests = 0;
    for (;;) {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        const int length = modbus_receive(ctx, query);
        if (length > 0) {
            modbus_reply(ctx, query, length, map);
            fprintf(stderr, "modbus_rtu_peer: request %u answered\n", ++requests);
        } else if (length < 0 && errno != EMBBADCRC && errno != EMBBADDATA) {
            fprintf(stderr, "modbus_rtu_peer: %s\n", modbus_strerror(errno));
        }
    }
}
