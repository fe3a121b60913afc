#include "controls/setcmp.h"

void TSBSettingsOpenFileEdit::LoadSetting() {
    SetFileName(Setting()->AsString());
    // The dialog starts where the remembered file lies.
    if (!FileName().empty()) DialogOptions()->SetInitialDir(ExtractFilePath(FileName()));
}
