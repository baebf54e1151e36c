#pragma once
// The shape every radio link has for the main window: switched on and off by a menu item,
// its on/off state kept in a LinkState, every packet handed on as one line, and what
// happens to the connection told in status texts. Adding a link means implementing this
// and adding one row to the table of links (app/main/RadioLinks.cpp).

#include "links/LinkCondition.h"
#include "links/LinkState.h"

#include <QObject>
#include <QString>

#include <string>

class RadioLink : public QObject {
    Q_OBJECT
public:
    explicit RadioLink(QObject* parent = nullptr) : QObject(parent)
    {
        state_.onChanged = [this](bool on) { emit switchedOnChanged(on); };
    }

    // Switches the link on. Returns an empty text when it is on (connecting or open),
    // otherwise the message for the user; the link then stays off.
    virtual QString switchOn() = 0;
    virtual void switchOff() = 0;
    bool isSwitchedOn() const { return state_.isOn(); }
    const LinkState& state() const { return state_; }
    // Off, on, or on but its engine or device not reachable; the status bar shows it.
    virtual LinkCondition condition() const
    {
        return isSwitchedOn() ? LinkCondition::On : LinkCondition::Off;
    }
    // What the link dropped so far, for the tooltip of its word in the status bar; empty
    // when it drops nothing.
    virtual QString droppedSummary() const { return {}; }

signals:
    void switchedOnChanged(bool on);
    // One packet in the form SOURCE>DESTINATION,PATH:INFORMATION, single-byte text.
    void lineReceived(const std::string& line);
    // One line for the main window's status bar.
    void statusMessage(const QString& text);

protected:
    // Sets the state and tells the menu item.
    void setState(bool on) { state_.set(on); }

private:
    LinkState state_;
};
