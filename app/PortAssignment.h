// Ports given their function when the program starts, for an observer who always uses
// the same mount port: the same outcome as choosing the function in the port dialog
// and confirming it, without the dialog.
#pragma once

#include <string>

#include "control/SerialInterface.h"

class DataWindow;

// Lists the ports afresh, gives the one at path the mount function (every other
// listed port keeps its function) and opens the ports as the port dialog's OK does
// (a port that cannot be opened is reported with its reason). path must be in the
// port list: callers add it to the given ports first. False when the port is not
// listed (the ports then stay as they were) or could not be opened.
bool AssignMountPort(SerialInterface& serial, const std::string& path);

// Gives the ports listed now the functions the observer chose for them in earlier
// runs, found by their lasting names (so an adapter that came back as another ttyUSB
// keeps its function), and opens them as the port dialog's OK does. A kept port that
// is not listed now is said once (standard error and the data window) and left
// unassigned: its function never goes to another port. Nothing happens when no
// function was kept.
void AssignRememberedPorts(SerialInterface& serial, DataWindow* dataWindow);
