#pragma once
// The messages between the program and its pager messenger on their local TCP link: an "XML" root
// element with the text "v1.03" and one line per field, each line ended by CR LF; an empty field is
// an empty-element tag, values are escaped as the XML parser escapes them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace ovd {

struct TPagerLinkMessage {
    using TFields = std::vector<std::pair<QString, QString>>;
    QString Type;
    // Every field but the type, in order.
    TFields Fields;
    // The first field of that name; empty when there is none.
    QString Value(const QString& name) const;
    // Every field of that name, in order.
    QStringList Values(const QString& name) const;
};

QString BuildPagerMessage(const QString& type, const TPagerLinkMessage::TFields& fields = {});
// Takes every whole message (up to its "</XML>" line) off the front of buffer: TCP may split a
// message or join several.
QStringList TakePagerMessages(QByteArray& buffer);
// Raises the XML reader's error for an unreadable message.
TPagerLinkMessage ParsePagerMessage(const QString& text);

}  // namespace ovd
