#pragma once
// Windows only: UTF-8 texts to and from the UTF-16 of the system's wide-character calls.

#include <string>

std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const wchar_t* text, int length);
