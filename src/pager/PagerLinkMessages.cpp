/*
 * Builds and parses the XML messages of the pager link and cuts a received byte stream into whole
 * ones. A receiver appends its bytes to a buffer, lets TakePagerMessages remove the complete
 * messages, and passes each text to ParsePagerMessage; what is left in the buffer must be kept for
 * the next read.
 */
#include "pager/PagerLinkMessages.h"

#include "xml/XMLParser.h"

namespace ovd {

namespace {

const QByteArray kMessageEnd = "</XML>";

// The escaped form of a value, as the XML parser writes it.
QString Escaped(const QString& value)
{
    TXMLNode node;
    node.SetText(value);
    return node.Value();
}

}  // namespace

QString TPagerLinkMessage::Value(const QString& name) const
{
    for (const auto& [field, value] : Fields)
        if (field == name)
            return value;
    return {};
}

QStringList TPagerLinkMessage::Values(const QString& name) const
{
    QStringList values;
    for (const auto& [field, value] : Fields)
        if (field == name)
            values << value;
    return values;
}

QString BuildPagerMessage(const QString& type, const TPagerLinkMessage::TFields& fields)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("<XML>") + crlf + QLatin1String(kXMLVersion) + crlf;
    // The type travels as an ordinary field and goes first, ahead of the caller's fields.
    TPagerLinkMessage::TFields all{{QStringLiteral("Type"), type}};
    all.insert(all.end(), fields.begin(), fields.end());
    for (const auto& [name, value] : all) {
        if (value.isEmpty())
            text += QLatin1Char('<') + name + QStringLiteral("/>") + crlf;
        else
            text += QLatin1Char('<') + name + QLatin1Char('>') + Escaped(value) + QStringLiteral("</") + name +
                    QLatin1Char('>') + crlf;
    }
    return text + QStringLiteral("</XML>") + crlf;
}

QStringList TakePagerMessages(QByteArray& buffer)
{
    QStringList messages;
    for (;;) {
        // Two messages and half a third in the buffer give two texts, and the half stays for a
        // later call.
        const qsizetype end = buffer.indexOf(kMessageEnd);
        if (end < 0)
            break;
        qsizetype after = end + kMessageEnd.size();
        // The line's own end belongs to the message.
        while (after < buffer.size() && (buffer[after] == '\r' || buffer[after] == '\n'))
            ++after;
        messages << QString::fromUtf8(buffer.left(after));
        buffer.remove(0, after);
    }
    return messages;
}

TPagerLinkMessage ParsePagerMessage(const QString& text)
{
    TXMLNode root;
    root.LoadFromText(text);
    TPagerLinkMessage message;
    for (int i = 0; i < root.Count(); ++i) {
        const TXMLNode* child = root.GetChild(i);
        // Attributes are listed among the children too, but are not fields.
        if (child->IsAttribute())
            continue;
        // Once a type has been found, a further "Type" element is kept as a normal field.
        if (child->Name() == QLatin1String("Type") && message.Type.isEmpty())
            message.Type = child->GetText();
        else
            message.Fields.emplace_back(child->Name(), child->GetText());
    }
    return message;
}

}  // namespace ovd
