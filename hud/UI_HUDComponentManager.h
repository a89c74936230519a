// Binding of the in-round screens to the UI runtime.
#pragma once

namespace UI_HUDComponentManager {
void Init();
void Close();
}  // namespace UI_HUDComponentManager
