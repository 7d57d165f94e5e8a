// How errors reach the user: a box with the error icon and one "OK" button.
#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

namespace zapotine {

// The message as shown: with a full stop added when it does not end with one.
std::string WithFullStop(std::string_view message);

// The program file's name without its extension, the caption of error boxes.
std::wstring ProgramTitle();

// What an error box says of a fault of the program itself: an exception only the library throws.
inline constexpr std::string_view kInternalErrorMessage = "Erreur interne du programme";

// The text an error box shows for `error`, whose message is UTF-8.
std::wstring ErrorBoxText(const std::exception& error);

// An error that ended an event: reported, and the program goes on.
void ReportError(HWND owner, const std::exception& error);

// An error that ended start-up: reported before the program ends.
void ReportStartupError(const std::exception& error);

}  // namespace zapotine
