#pragma once

#include <QString>

// The application title shown in the about window.
QString applicationTitle();
// "Version " with major, minor and revision joined by ".".
QString versionText();
