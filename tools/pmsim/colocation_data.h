#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A co-location data set written without a line: units polled side by side for days, each
// seeing one common air through its own gain, offset and noise, as this program's CSV record,
// and the air itself as an hourly reference export.
namespace pmsim {

// How a unit reads the air: gain × air + offset + noise (standard deviation, ug/m3), for
// PM2.5 and PM10 alike.
struct UnitResponse {
    double gain = 1;
    double offset = 0;
    double noise = 0;
};

// A unit answering nothing from a given hour for some hours.
struct Outage {
    std::size_t unit = 0;  // 1 for the first unit
    double fromHour = 0;
    double hours = 0;
};

struct DataSetPlan {
    std::size_t units = 3;
    double days = 7;
    std::int64_t periodMs = 60'000;
    std::int64_t startMs = 1'798'761'600'000;  // 2027-01-01T00:00:00Z
    std::uint32_t seed = 1;
    std::string port = "/dev/ttyPMSIM0";
    // One per unit; units past the list get a gain, offset and noise of their own.
    std::vector<UnitResponse> responses;
    std::vector<Outage> outages;
};

// The response of unit i (0 for the first) of a plan.
UnitResponse ResponseOf(const DataSetPlan& plan, std::size_t unit);

// Writes FOLDER/record.csv and FOLDER/reference.csv; false with the reason in error.
bool WriteDataSet(const DataSetPlan& plan, const std::string& folder, std::string& error);

}  // namespace pmsim
