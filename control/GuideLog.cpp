/*
 * Opens a CSV file per session, named by the local start time, writes its '#' header lines and the
 * column line, then one formatted row per frame measured; rows are dropped silently while no file
 * is open.
 */
#include "control/GuideLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

std::string SessionStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

std::string GuideLog::Begin(const std::string& givenFolder, const std::vector<std::string>& header) {
    file.Close();
    const std::string folder = givenFolder.empty() ? ApplicationStateFolder("scopecam") : givenFolder;
    if (folder.empty()) return "no folder for the guide log";
    const std::string stem = folder + "/guide-" + SessionStamp();
    int error = file.Create(stem + ".csv");
    // A name already taken (EEXIST) is retried with -2, -3 and so on up to -99; any other error
    // ends the search at once.
    for (int n = 2; error == EEXIST && n < 100; ++n) error = file.Create(stem + "-" + std::to_string(n) + ".csv");
    if (error != 0) return std::string("guide log not written: ") + std::strerror(error);
    for (const std::string& line : header) file.WriteLine("# " + line);
    file.WriteLine(kColumns);
    return "";
}

void GuideLog::Write(const GuideLogRow& row) {
    if (file.IsOpen()) file.WriteLine(FormatRow(row));
}

std::string GuideLog::FormatRow(const GuideLogRow& r) {
    char text[256];
    if (r.starLost) {
        // A lost star leaves the six position and error fields empty and writes '-' pulses,
        // brightness 0 and star_lost 1, so the row keeps the header's 14 columns.
        std::snprintf(text, sizeof text, "%.3f,%ld,,,,,,,-,0,-,0,0,1", r.seconds, r.frame);
    } else {
        std::snprintf(text, sizeof text, "%.3f,%ld,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%c,%d,%c,%d,%.0f,0", r.seconds, r.frame,
                      r.starX, r.starY, r.errorX, r.errorY, r.errorEast, r.errorNorth, r.eastWest, r.eastWestMillis,
                      r.northSouth, r.northSouthMillis, r.brightness);
    }
    return text;
}
