#pragma once
// User-facing texts of the number type, in UTF-8; shown through CString::FromUtf8.

namespace NumberTexts {
inline constexpr const char* kOverflow = "Ошибка! Переполнение памяти!";
}  // namespace NumberTexts
