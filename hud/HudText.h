// Formats a localised text that expects one value, without trusting the text as a format: the text may
// hold only "%%" and at most one conversion of the expected kind (flags, width and precision allowed).
// A text that does not fit is copied as it stands, with a diagnostic.
#pragma once

#include <cstdint>

// INTERIM: the UI's checked formatter is not on this branch yet; these check the one conversion themselves.
void HudFormatFloat(char* out, int32_t size, const char* text, float value);
void HudFormatInt(char* out, int32_t size, const char* text, int32_t value);
void HudFormatText(char* out, int32_t size, const char* text, const char* value);
