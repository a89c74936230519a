// The finer traces of the platform diagnostics (a line per ball bounce, per sound started): written only
// when tracing is on, which the launcher's --trace turns on together with verbose output (Diag.h).
#pragma once

void Diag_Trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Diag_SetTrace(bool on);
bool Diag_IsTrace();
