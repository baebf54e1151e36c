#pragma once
// The dialogs of the stations over time: the ignore list (Options > Ignored stations...) and
// the alert rules (Options > Alerts...). Both edit a copy of the [stations] settings and hand
// it back when the user presses OK.

#include "stations/StationsSettings.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class IgnoredStationsDialog final : public QDialog {
    Q_OBJECT
public:
    IgnoredStationsDialog(const StationsSettings& settings, std::uint64_t ignoredPackets,
                          QWidget* parent = nullptr);
    // The settings with the list as edited: one pattern a line.
    StationsSettings settings() const;

    QPlainTextEdit* const txtIgnored;

private:
    StationsSettings settings_;
};

class AlertOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    AlertOptionsDialog(const StationsSettings& settings, bool hasHome, QWidget* parent = nullptr);
    StationsSettings settings() const;

    QCheckBox* const chkNew;
    QDoubleSpinBox* const spnRadius;
    QLineEdit* const txtWatch;
    QCheckBox* const chkDirect;
    QCheckBox* const chkReplay;

private:
    StationsSettings settings_;
};
