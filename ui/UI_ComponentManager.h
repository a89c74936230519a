// Binding of the front-end screens to the UI runtime.
#pragma once

namespace UI_ComponentManager {
void Init();
void Close();
}  // namespace UI_ComponentManager
