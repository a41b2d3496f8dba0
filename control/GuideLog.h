// The guide log: one plain-text file per guiding session, beside the pictures (or in
// the program's state folder), so that a night can be studied afterwards in a
// spreadsheet or a plotting script. A few header lines starting with '#' give the
// settings and the calibration; then one CSV row per camera frame measured.
#pragma once

#include <string>
#include <vector>

#include "platform/services/TextLogFile.h"

struct GuideLogRow {
    double seconds = 0.0;  // since the session began
    long frame = 0;        // frames measured in the session, from 1
    bool starLost = false;
    double starX = 0.0, starY = 0.0;
    double errorX = 0.0, errorY = 0.0;  // star - goal, image pixels
    double errorEast = 0.0, errorNorth = 0.0;  // along the mount's axes, pixels
    char eastWest = '-';  // 'E', 'W' or '-' for no pulse
    int eastWestMillis = 0;
    char northSouth = '-';  // 'N', 'S' or '-'
    int northSouthMillis = 0;
    double brightness = 0.0;
};

class GuideLog {
public:
    static constexpr const char* kColumns =
        "time_s,frame,star_x,star_y,error_x,error_y,error_ra_px,error_dec_px,ew_dir,ew_ms,ns_dir,ns_ms,brightness,"
        "star_lost";

    // Starts a session's file in folder ("" the state folder): guide-YYYYMMDD-HHMMSS.csv,
    // with a number added when that name is taken; header: the '#' lines (without the
    // '#'). Returns the error text when no file could be made ("" on success).
    std::string Begin(const std::string& folder, const std::vector<std::string>& header);
    void Write(const GuideLogRow& row);
    void End() { file.Close(); }
    bool IsOpen() const { return file.IsOpen(); }
    const std::string& Path() const { return file.Path(); }
    static std::string FormatRow(const GuideLogRow& row);

private:
    TextLogFile file;
};
