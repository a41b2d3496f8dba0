// The dialogs of the program. Item numbers are the ones the program's code uses;
// items after them are labels.
#include "app/Templates.h"
#include "platform/Dialogs.h"

namespace {

DialogItemTemplate Button(Rect r, const char* title) { return {DialogItemKind::kButton, r, title}; }
DialogItemTemplate Label(Rect r, const char* text) { return {DialogItemKind::kStaticText, r, text, false}; }
DialogItemTemplate Field(Rect r, const char* text) { return {DialogItemKind::kEditText, r, text}; }
DialogItemTemplate CheckBox(Rect r, const char* title) { return {DialogItemKind::kCheckBox, r, title}; }
DialogItemTemplate Radio(Rect r) { return {DialogItemKind::kRadioButton, r, ""}; }
DialogItemTemplate UserArea(Rect r) { return {DialogItemKind::kUserItem, r, ""}; }
DialogItemTemplate Popup(Rect r, int16_t menuId) {
    return {DialogItemKind::kPopup, r, "", true, menuId, 1};
}

// A modal dialog of the given size, centred on the screen.
DialogTemplate Modal(int16_t id, const char* title, int width, int height) {
    DialogTemplate t;
    t.id = id;
    t.title = title;
    t.bounds = MakeRect(0, 0, width, height);
    t.centered = true;
    return t;
}

// 1 OK; the rest tells what scopecam is and how the keys of the desktop map.
void RegisterAboutBox() {
    DialogTemplate t = Modal(128, "About scopecam", 440, 270);
    t.cancelItem = 1;
    t.items = {
        Button(MakeRect(350, 228, 420, 250), "OK"),
        Label(MakeRect(20, 16, 420, 34), "scopecam " SCOPECAM_VERSION),
        Label(MakeRect(20, 42, 420, 94),
              "Live video, levels and histograms, de-Bayering, focus aid, autoguiding and "
              "long exposures with a webcam on a telescope."),
        Label(MakeRect(20, 104, 420, 220),
              "Modifier keys:\n"
              "command = Ctrl (menu shortcuts; Ctrl+Q quits)\n"
              "shift = Shift\n"
              "option = Alt\n"
              "control = Super, or the right mouse button"),
    };
    RegisterDialogTemplate(t);
}

// Modeless, drawn mostly by the program: 1-5 the histogram scale (in the cells it
// leaves open at y 190), 6 automatic levels, 7 reset levels, 8 the histograms and
// level sliders.
void RegisterHistogramsDialog() {
    DialogTemplate t;
    t.id = 129;
    t.title = "Histograms";
    t.bounds = MakeRect(340, 562, 930, 782);
    t.centered = false;
    t.defaultItem = 0;
    for (int i = 0; i < 5; ++i) {
        const int left = 132 + 60 * i;
        t.items.push_back(Radio(MakeRect(left, 190, left + 12, 202)));
    }
    t.items[2].value = 1;
    t.items.push_back(Button(MakeRect(430, 190, 500, 210), "Auto"));
    t.items.push_back(Button(MakeRect(510, 190, 580, 210), "Reset"));
    t.items.push_back(UserArea(MakeRect(0, 0, 590, 190)));
    RegisterDialogTemplate(t);
}

// 1 OK, 2 the text file names begin with, 3 start the numbering again, 5 the
// telescope and 6 the observer that picture and movie headers name. Serves both
// pictures and movies.
void RegisterFileNamesDialog() {
    DialogTemplate t = Modal(130, "File Names", 400, 240);
    t.items = {
        Button(MakeRect(310, 200, 380, 222), "OK"),
        Field(MakeRect(20, 44, 380, 68), "Untitled"),
        CheckBox(MakeRect(20, 78, 380, 96), "Start the numbering again at 000"),
        Label(MakeRect(20, 16, 380, 34), "File names begin with:"),
        Field(MakeRect(110, 112, 380, 136), ""),
        Field(MakeRect(110, 150, 380, 174), ""),
        Label(MakeRect(20, 116, 105, 134), "Telescope:"),
        Label(MakeRect(20, 154, 105, 172), "Observer:"),
    };
    t.items[2].value = 1;
    RegisterDialogTemplate(t);
}

// 1 quit, 2 go on without a camera, 3 use the simulated sky instead (hidden when the
// program cannot make it), 5-8 the INDI server's cameras.
void RegisterNoCameraDialog() {
    DialogTemplate t = Modal(131, "No Camera", 440, 270);
    t.items = {
        Button(MakeRect(350, 110, 420, 132), "Quit"),
        Button(MakeRect(170, 110, 340, 132), "Go On Without Camera"),
        Button(MakeRect(20, 110, 160, 132), "Simulated Sky"),
        Label(MakeRect(20, 16, 420, 96),
              "No camera could be started. Quit scopecam, go on without a camera (the "
              "menus, keys, serial control and windows keep working), or watch the "
              "simulated sky instead."),
        // The cameras of the INDI server, named by the program; hidden when none is there.
        Button(MakeRect(20, 142, 420, 164), "INDI Camera"),
        Button(MakeRect(20, 172, 420, 194), "INDI Camera 2"),
        Button(MakeRect(20, 202, 420, 224), "INDI Camera 3"),
        Button(MakeRect(20, 232, 420, 254), "INDI Camera 4"),
    };
    RegisterDialogTemplate(t);
}

// 1 OK, 2 Cancel, 3-10 what ports 0-7 are used for. The program writes each port's
// path at the left of its pop-up (baseline 55 + 30 per port).
void RegisterSerialPortsDialog() {
    DialogTemplate t = Modal(132, "Serial Ports", 500, 330);
    t.cancelItem = 2;
    t.items = {
        Button(MakeRect(410, 290, 480, 312), "OK"),
        Button(MakeRect(320, 290, 390, 312), "Cancel"),
    };
    for (int port = 0; port < 8; ++port) {
        const int top = 40 + 30 * port;
        t.items.push_back(Popup(MakeRect(180, top, 480, top + 22), kPortUseMenuId));
    }
    t.items.push_back(Label(MakeRect(10, 12, 480, 30), "What each serial port is used for:"));
    RegisterDialogTemplate(t);
}

// 1 start, 2 cancel, 3 the number of exposures, 5 calibrate the end cutoffs first and
// 6 why (both hidden unless the cutoffs are not calibrated).
void RegisterBatchDialog() {
    DialogTemplate t = Modal(133, "Batch Capture", 420, 180);
    t.cancelItem = 2;
    t.items = {
        Button(MakeRect(330, 142, 400, 164), "Start"),
        Button(MakeRect(240, 142, 310, 164), "Cancel"),
        Field(MakeRect(20, 44, 120, 68), "1"),
        Label(MakeRect(20, 16, 400, 34), "Number of long exposures to take and save:"),
        Button(MakeRect(20, 142, 150, 164), "Calibrate First"),
        Label(MakeRect(20, 76, 400, 132), ""),
    };
    RegisterDialogTemplate(t);
}

// 1 OK, 2 Cancel, 3 the pixel scale, 4 its label.
void RegisterPixelScaleDialog() {
    DialogTemplate t = Modal(141, "Pixel Scale", 420, 150);
    t.cancelItem = 2;
    t.items = {
        Button(MakeRect(330, 112, 400, 134), "OK"),
        Button(MakeRect(240, 112, 310, 134), "Cancel"),
        Field(MakeRect(20, 60, 160, 84), ""),
        Label(MakeRect(20, 16, 400, 52), "Arc-seconds a pixel of the guiding camera (0: not given):"),
    };
    RegisterDialogTemplate(t);
}

// 1 Done, 2 Connect, 3 Disconnect, 4 the server (HOST or HOST:PORT), 5 the
// connection's state.
void RegisterIndiServerDialog() {
    DialogTemplate t = Modal(142, "INDI Server", 440, 170);
    t.cancelItem = 1;
    t.items = {
        Button(MakeRect(350, 130, 420, 152), "Done"),
        Button(MakeRect(250, 56, 340, 78), "Connect"),
        Button(MakeRect(250, 130, 340, 152), "Disconnect"),
        Field(MakeRect(20, 56, 236, 80), "localhost:7624"),
        Label(MakeRect(20, 94, 420, 124), "Not connected"),
        Label(MakeRect(20, 16, 420, 34), "INDI server (HOST or HOST:PORT):"),
    };
    RegisterDialogTemplate(t);
}

}  // namespace

void RegisterDialogTemplates() {
    RegisterPixelScaleDialog();
    RegisterAboutBox();
    RegisterHistogramsDialog();
    RegisterFileNamesDialog();
    RegisterNoCameraDialog();
    RegisterSerialPortsDialog();
    RegisterBatchDialog();
    RegisterIndiServerDialog();
}
