#include "ui/UIHelpers.h"

char gTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
char gSecondaryTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];

char* UIGetTemporaryStringBuffer() { return gTemporaryStringBuffer_UIHelpers; }
