#include "app/form1.h"

void TForm1::GetWindowsFiles() {}

void TForm1::SaveEnvButtonClick(platform::TObject*) {}
