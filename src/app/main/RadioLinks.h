#pragma once
// The radio links of the Options menu, one row each: the menu item that switches it, its
// caption, the tag its lines carry into the pipeline and the name the status bar shows.
// The main window makes its menu items and status words from these rows, so adding a link
// is one row here.

#include "app/main/StatusSummary.h"
#include "pipeline/PacketPipeline.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class AgwpeSocket;
class NetworkSettings;
class RadioLink;
class SerialSettings;
class TncSerialPort;

class RadioLinks final : public QObject {
    Q_OBJECT
public:
    // Where a link's item stands in the Options menu, and so which product profiles show it:
    // with the network items before "Network Settings...", or with the TNC items.
    enum class Group { Network, Serial };

    struct Row {
        const char* menuItem;
        const char* caption;
        const char* dataSource;
        const char* statusName;
        Group group;
        RadioLink* link;
    };

    RadioLinks(SerialSettings& serial, NetworkSettings& network, const QString& agwpeHost,
               quint16 agwpePort, QObject* parent);
    ~RadioLinks() override;

    const std::vector<Row>& rows() const { return rows_; }
    // The link a menu item switches; null for another name.
    RadioLink* find(const QString& menuItem) const;
    bool anySwitchedOn() const;
    // One word per link for the status bar, in the order of the rows; the menu items keep
    // that order within their group. Its tooltip adds the lines of its data source that
    // placed no station, when there are any.
    std::vector<LinkSummary>
    summaries(const std::function<SkippedLines(std::string_view dataSource)>& skipped = {}) const;

    AgwpeSocket* const wsAGWPE;
#if VISTREL_SERIAL_LINKS
    TncSerialPort* const MSComm1;
#endif

signals:
    // A line from any link, with that link's data-source tag.
    void lineReceived(const std::string& line, const std::string& dataSource);
    void statusMessage(const QString& text);

private:
    std::vector<Row> rows_;
};
