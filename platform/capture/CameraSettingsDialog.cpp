/*
 * Builds and runs a modal dialog that lists a capture source's camera controls, one row per
 * control with a control item, a label and a value text. LayoutCameraSettings turns the control
 * list into a dialog template and one menu template per popup. RunCameraSettingsDialog registers
 * those, shows the dialog and points sSession at its local Session so the slider draw procedure
 * can reach the controls. It then loops ModalDialog through HandleHit until Done. Every change
 * goes straight to the source through SetControl, and after each hit Refresh rereads all controls
 * because one change may move others. The result holds copies of the controls that were changed.
 */
#include "platform/capture/CameraSettingsDialog.h"

#include <algorithm>
#include <set>

#include "platform/Menus.h"
#include "platform/NightPalette.h"
#include "platform/QuickDraw.h"
#include "platform/TextUtils.h"

namespace {

// Dialog width and the x ranges of the label, control and value columns; rows start at kTop,
// kRowHeight apart.
constexpr int kWidth = 480;
constexpr int kTop = 16;
constexpr int kRowHeight = 28;
constexpr int kItemHeight = 20;
constexpr int kLabelLeft = 16, kLabelRight = 196;
constexpr int kControlLeft = 204, kControlRight = 404;
constexpr int kValueLeft = 412, kValueRight = kWidth - 10;
constexpr int kThumbHalfWidth = 4;

// The dialog that runs: its user items (the sliders) draw from it.
struct Session {
    CaptureSource* source = nullptr;
    DialogPtr dialog = nullptr;
    std::vector<CameraControl> controls;
    // The controls the observer set (Defaults included).
    std::set<uint32_t> changed;
};
// Set only while RunCameraSettingsDialog runs its loop; the slider draw procedure receives only
// dialog and item, so it finds the controls here.
Session* sSession = nullptr;

// Items come three to a row from item 3: items 3, 4, 5 are row 0 and item 6 begins row 1.
size_t RowOf(int16_t item) { return static_cast<size_t>((item - 3) / 3); }

Rect ItemBox(DialogPtr dialog, int16_t item) {
    Rect box;
    GetDialogItem(dialog, item, nullptr, nullptr, &box);
    return box;
}

ControlHandle ItemHandle(DialogPtr dialog, int16_t item) {
    ControlHandle handle = nullptr;
    GetDialogItem(dialog, item, nullptr, &handle, nullptr);
    return handle;
}

// travel is the pixels the thumb centre can move over; the clamped value is scaled into it in 64
// bits. Example: a box 200 wide gives travel 191, and value 50 of 0..100 gives 95, centre at left
// + 99.
int ThumbCentre(const CameraControl& c, const Rect& box) {
    const int travel = RectWidth(box) - 2 * kThumbHalfWidth - 1;
    const int64_t span = int64_t(c.maximum) - c.minimum;
    const int64_t at = span > 0 ? (int64_t(std::clamp(c.value, c.minimum, c.maximum)) - c.minimum) * travel / span : 0;
    return box.left + kThumbHalfWidth + static_cast<int>(at);
}

// A track across the item and a thumb at the value; dim when the camera would not
// take a change now.
void DrawSlider(DialogPtr dialog, int16_t item) {
    // Calls for another dialog, or with no session, draw nothing.
    if (sSession == nullptr || dialog != sSession->dialog) return;
    const CameraControl& c = sSession->controls[RowOf(item)];
    const Rect box = ItemBox(dialog, item);
    RGBBackColor(&night::kBackground);
    EraseRect(&box);
    const bool dim = c.readOnly || c.inactive;
    RGBForeColor(dim ? &night::kSeparator : &night::kFrame);
    const int middle = (box.top + box.bottom) / 2;
    MoveTo(box.left + kThumbHalfWidth, middle);
    LineTo(box.right - kThumbHalfWidth - 1, middle);
    const int x = ThumbCentre(c, box);
    // The thumb is 2 * 4 + 1 = 9 pixels wide, centred on x, inset 2 from the item's top and
    // bottom.
    Rect thumb = MakeRect(x - kThumbHalfWidth, box.top + 2, x + kThumbHalfWidth + 1, box.bottom - 2);
    RGBForeColor(dim ? &night::kDimText : &night::kText);
    PaintRect(&thumb);
}

// Only sliders get a number in the value column; a popup whose value matches no choice keeps its
// current selection.
void ShowValue(DialogPtr dialog, size_t row, const CameraControl& c) {
    const int16_t item = CameraSettingsLayout::ControlItem(row);
    switch (c.kind) {
        case CameraControlKind::kSlider: {
            Str255 text;
            NumToString(c.value, text);
            SetDialogItemText(ItemHandle(dialog, CameraSettingsLayout::ValueItem(row)), text);
            DrawSlider(dialog, item);
            break;
        }
        case CameraControlKind::kCheckBox:
            SetControlValue(ItemHandle(dialog, item), c.value ? 1 : 0);
            break;
        case CameraControlKind::kPopup: {
            auto at = std::find_if(c.choices.begin(), c.choices.end(),
                                   [&](const CameraControlChoice& choice) { return choice.value == c.value; });
            if (at != c.choices.end()) SetControlValue(ItemHandle(dialog, item), static_cast<int16_t>(1 + (at - c.choices.begin())));
            break;
        }
    }
}

// Reads the settings back from the camera (one change may move others, as an
// automatic mode does) and shows them.
void Refresh(Session& s) {
    // Controls are matched by id and only value and inactive are taken; a row missing from the
    // fresh list keeps its old values but is still redrawn.
    std::vector<CameraControl> now = s.source->Controls();
    for (size_t row = 0; row < s.controls.size(); ++row) {
        auto fresh = std::find_if(now.begin(), now.end(), [&](const CameraControl& c) { return c.id == s.controls[row].id; });
        if (fresh != now.end()) {
            s.controls[row].value = fresh->value;
            s.controls[row].inactive = fresh->inactive;
        }
        ShowValue(s.dialog, row, s.controls[row]);
    }
}

bool Apply(Session& s, const CameraControl& c, int32_t value) {
    // Only a change the camera accepts is recorded; a refusal beeps.
    if (s.source->SetControl(c.id, value)) {
        s.changed.insert(c.id);
        return true;
    }
    SysBeep(1);
    return false;
}

// Follows the mouse while the button is held, setting the camera as it goes.
void TrackSlider(Session& s, size_t row) {
    CameraControl& c = s.controls[row];
    const Rect box = ItemBox(s.dialog, CameraSettingsLayout::ControlItem(row));
    // GetMouse reports local coordinates of the current port, which must be the dialog's to match
    // the item box.
    SetPort(GetDialogPort(s.dialog));
    // do-while, so a click without movement still sets the value under the click.
    do {
        Point mouse;
        GetMouse(&mouse);
        const int32_t value = SliderValueAt(c, box, mouse.h);
        if (value != c.value) {
            // A refusal beeps and ends tracking; c.value changes only after the camera accepts.
            if (!s.source->SetControl(c.id, value)) {
                SysBeep(1);
                break;
            }
            c.value = value;
            s.changed.insert(c.id);
            ShowValue(s.dialog, row, c);
        }
    } while (StillDown());
}

void HandleHit(Session& s, int16_t item) {
    // Defaults skips read-only controls and those already at their default; refusals are silent.
    if (item == CameraSettingsLayout::kDefaultsItem) {
        for (const CameraControl& c : s.controls)
            if (!c.readOnly && c.value != c.defaultValue && s.source->SetControl(c.id, c.defaultValue))
                s.changed.insert(c.id);
        Refresh(s);
        return;
    }
    const size_t row = RowOf(item);
    // Labels, value texts and items below 3 are not controls and are ignored.
    if (item < 3 || row >= s.controls.size() || item != CameraSettingsLayout::ControlItem(row)) return;
    const CameraControl& c = s.controls[row];
    switch (c.kind) {
        case CameraControlKind::kSlider:
            TrackSlider(s, row);
            break;
        case CameraControlKind::kCheckBox:
            // A checkbox flips: any nonzero value becomes 0, zero becomes 1.
            Apply(s, c, c.value ? 0 : 1);
            break;
        case CameraControlKind::kPopup: {
            // The popup already shows the new choice when the hit is reported; its value is the
            // 1-based choice number.
            const int16_t chosen = GetControlValue(ItemHandle(s.dialog, item));
            if (chosen >= 1 && static_cast<size_t>(chosen) <= c.choices.size()) Apply(s, c, c.choices[chosen - 1].value);
            break;
        }
    }
    // Showing what the camera now reports puts a refused checkbox or popup back to its real state.
    Refresh(s);
}

}  // namespace

// Inverse of ThumbCentre, rounded to the nearest value, then snapped to step from minimum and
// capped at maximum. Example: box 200 wide at left 0, range 0..100, step 5, h 60: along 56, raw
// (5600 + 95) / 191 = 29, stepped (29 + 2) / 5 * 5 = 30.
int32_t SliderValueAt(const CameraControl& c, const Rect& box, int h) {
    const int travel = RectWidth(box) - 2 * kThumbHalfWidth - 1;
    const int64_t span = int64_t(c.maximum) - c.minimum;
    // A span or track with no room gives the minimum.
    if (span <= 0 || travel <= 0) return c.minimum;
    const int64_t along = std::clamp<int64_t>(h - (box.left + kThumbHalfWidth), 0, travel);
    const int64_t raw = c.minimum + (along * span + travel / 2) / travel;
    const int64_t step = std::max<int32_t>(c.step, 1);
    const int64_t stepped = c.minimum + (raw - c.minimum + step / 2) / step * step;
    return static_cast<int32_t>(std::min<int64_t>(stepped, c.maximum));
}

CameraSettingsLayout LayoutCameraSettings(const std::vector<CameraControl>& controls) {
    CameraSettingsLayout layout;
    DialogTemplate& t = layout.dialog;
    t.id = CameraSettingsLayout::kDialogId;
    t.title = "Camera Settings";
    t.centered = true;
    t.defaultItem = CameraSettingsLayout::kDoneItem;
    // Done serves as both default and cancel item, so either key closes the dialog.
    t.cancelItem = CameraSettingsLayout::kDoneItem;
    // An empty list still gets one row of height for its message. Example: 3 controls put the
    // buttons at 116 and make the dialog 152 tall.
    const int rows = std::max<int>(1, static_cast<int>(controls.size()));
    const int bottom = kTop + rows * kRowHeight + 16;
    t.bounds = MakeRect(0, 0, kWidth, bottom + 36);
    t.items.push_back({DialogItemKind::kButton, MakeRect(kWidth - 90, bottom, kWidth - 20, bottom + 22), "Done"});
    t.items.push_back({DialogItemKind::kButton, MakeRect(kWidth - 190, bottom, kWidth - 100, bottom + 22), "Defaults"});
    // With no controls the dialog keeps Done and Defaults and shows only the message.
    if (controls.empty()) {
        t.items.push_back({DialogItemKind::kStaticText, MakeRect(kLabelLeft, kTop, kWidth - 16, kTop + kItemHeight),
                           "This camera has no settings.", false});
        return layout;
    }
    for (size_t row = 0; row < controls.size(); ++row) {
        const CameraControl& c = controls[row];
        const int top = kTop + static_cast<int>(row) * kRowHeight;
        DialogItemTemplate item;
        item.bounds = MakeRect(kControlLeft, top, kControlRight, top + kItemHeight);
        item.enabled = !c.readOnly;
        switch (c.kind) {
            case CameraControlKind::kSlider:
                item.kind = DialogItemKind::kUserItem;
                break;
            case CameraControlKind::kCheckBox:
                item.kind = DialogItemKind::kCheckBox;
                item.value = c.value ? 1 : 0;
                break;
            case CameraControlKind::kPopup: {
                item.kind = DialogItemKind::kPopup;
                // Each popup gets menu id kFirstMenuId + row, titled with the control's name;
                // item.value stays 1 when no choice matches the current value.
                item.menuId = static_cast<int16_t>(CameraSettingsLayout::kFirstMenuId + row);
                MenuTemplate menu;
                menu.id = item.menuId;
                menu.title = c.name;
                item.value = 1;
                for (size_t i = 0; i < c.choices.size(); ++i) {
                    menu.items.push_back({c.choices[i].name});
                    if (c.choices[i].value == c.value) item.value = static_cast<int16_t>(i + 1);
                }
                layout.menus.push_back(menu);
                break;
            }
        }
        // Control, label, value: this order is what RowOf's three-per-row numbering depends on.
        t.items.push_back(item);
        t.items.push_back({DialogItemKind::kStaticText, MakeRect(kLabelLeft, top + 2, kLabelRight, top + kItemHeight),
                           c.name, false});
        t.items.push_back({DialogItemKind::kStaticText, MakeRect(kValueLeft, top + 2, kValueRight, top + kItemHeight),
                           "", false});
    }
    return layout;
}

std::vector<CameraControl> RunCameraSettingsDialog(CaptureSource& source) {
    Session session;
    session.source = &source;
    session.controls = source.Controls();
    CameraSettingsLayout layout = LayoutCameraSettings(session.controls);
    // Menus are registered before the dialog is made from templates that name them.
    for (const MenuTemplate& menu : layout.menus) RegisterMenuTemplate(menu);
    DialogPtr dialog = NewDialogFromTemplate(layout.dialog, kInFront);
    // A dialog that cannot be made returns an empty list, before sSession is set.
    if (dialog == nullptr) return {};
    session.dialog = dialog;
    // Points at a local, so it is cleared below before the function returns.
    sSession = &session;
    for (size_t row = 0; row < session.controls.size(); ++row)
        if (session.controls[row].kind == CameraControlKind::kSlider)
            SetUserItemDrawProc(dialog, CameraSettingsLayout::ControlItem(row), DrawSlider);
    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    // Values are first shown once the dialog is visible and its port current.
    for (size_t row = 0; row < session.controls.size(); ++row) ShowValue(dialog, row, session.controls[row]);
    int16_t item = 0;
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == CameraSettingsLayout::kDoneItem) break;
        HandleHit(session, item);
    }
    sSession = nullptr;
    DisposeDialog(dialog);
    std::vector<CameraControl> changed;
    // Each changed control appears once, in dialog order, with its last known value.
    for (const CameraControl& c : session.controls)
        if (session.changed.count(c.id) != 0) changed.push_back(c);
    return changed;
}
