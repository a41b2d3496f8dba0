/*
 * Asks for the guide camera's pixel scale in a modal dialog. RunPixelScaleDialog loops on
 * ModalDialog and hands the field's text to ParsePixelScale on each OK, keeping the dialog open
 * until that text yields a number.
 */
#include "app/PixelScaleDialog.h"

#include <charconv>
#include <cstdio>

#include "app/DialogItems.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/TextUtils.h"
#include "platform/Toolbox.h"

namespace {

constexpr int16_t kOkItem = 1;
constexpr int16_t kCancelItem = 2;
constexpr int16_t kScaleItem = 3;
constexpr double kLargestScale = 3600.0;

}  // namespace

std::optional<double> ParsePixelScale(const std::string& text) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one decimal, so "1.5x" stops at 'x' and is refused; the range test
    // below is negated so that NaN, which fails every comparison, is refused too.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!(value >= 0.0 && value <= kLargestScale)) return std::nullopt;
    return value;
}

std::optional<double> RunPixelScaleDialog(double current) {
    DialogPtr dialog = GetNewDialog(kPixelScaleDialogId, nullptr, kInFront);
    if (dialog == nullptr) return std::nullopt;
    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    SetDialogDefaultItem(dialog, kOkItem);
    char shown[32] = "";
    // A current scale of 0 or below leaves the field blank; %g shows 1.5 as "1.5" and 2.0 as "2".
    if (current > 0.0) std::snprintf(shown, sizeof shown, "%g", current);
    SetDialogItemString(dialog, kScaleItem, shown);
    std::optional<double> answer;
    int16_t item = 0;
    while (!QuitRequested()) {
        ModalDialog(nullptr, &item);
        if (item == kCancelItem) break;
        if (item != kOkItem) continue;
        answer = ParsePixelScale(DialogItemString(dialog, kScaleItem));
        if (answer) break;
        SysBeep(1);
    }
    DisposeDialog(dialog);
    return answer;
}
