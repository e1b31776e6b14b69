#include "fbsafesvg.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// An inline raster picture; an inline SVG could name files of its own.
bool isInlineRaster(const QStringRef &value)
{
    static const QRegularExpression raster(
            QStringLiteral("^\\s*data:image/(png|jpeg|jpg|gif|webp|bmp)[;,]"),
            QRegularExpression::CaseInsensitiveOption);
    return raster.match(value).hasMatch();
}

bool isInner(const QStringRef &value)
{
    return value.trimmed().startsWith(QLatin1Char('#'));
}

// Whether CSS text (a style attribute, a presentation attribute such as fill or
// filter, a <style> element) names anything but the document's own elements.
bool namesOutside(const QStringRef &css)
{
    static const QRegularExpression url(QStringLiteral("url\\s*\\(\\s*(['\"]?)\\s*([^'\")\\s]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression import(QStringLiteral("@import|\\\\"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString text = css.toString();
    // A backslash escape could spell url( or a scheme the patterns do not see.
    if (import.match(text).hasMatch())
        return true;
    for (auto it = url.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(2);
        if (!target.startsWith(QLatin1Char('#')) && !isInlineRaster(QStringRef(&target)))
            return true;
    }
    return false;
}

bool dropsElement(const QStringRef &localName)
{
    // Script, HTML inside the picture, and elements whose whole point is another file.
    static const char *const names[]
            = {"script",        "foreignObject", "iframe",    "handler", "listener",
               "font-face-uri", "color-profile", "animation", "audio",   "video"};
    for (const char *name : names) {
        if (localName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool FbSafeSvg::isXml(const QByteArray &data)
{
    int i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size()
           && (data.at(i) == ' ' || data.at(i) == '\t' || data.at(i) == '\n' || data.at(i) == '\r'))
        ++i;
    if (i < data.size() && data.at(i) == '<')
        return true;
    // UTF-16 text, and gzip-compressed SVG (svgz), which the SVG renderer unpacks.
    return data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")
            || data.startsWith("\x1F\x8B");
}

QByteArray FbSafeSvg::forViews(const QByteArray &data)
{
    if (!isXml(data))
        return data;
    if (data.startsWith("\x1F\x8B"))
        return QByteArray();
    QXmlStreamReader reader(data);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    int skipDepth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // An animation may set a reference (<set attributeName="href" to="...">).
            const bool setsReference
                    = reader.attributes()
                              .value(QLatin1String("attributeName"))
                              .endsWith(QLatin1String("href"), Qt::CaseInsensitive);
            if (skipDepth > 0 || dropsElement(reader.name()) || setsReference) {
                ++skipDepth;
                break;
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations()) {
                writer.writeAttribute(ns.prefix().isEmpty()
                                              ? QStringLiteral("xmlns")
                                              : QStringLiteral("xmlns:") + ns.prefix(),
                                      ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                const QStringRef name = attribute.name();
                const QStringRef value = attribute.value();
                // Event handlers run script.
                if (name.startsWith(QLatin1String("on"), Qt::CaseInsensitive))
                    continue;
                if ((name.compare(QLatin1String("href"), Qt::CaseInsensitive) == 0
                     || name.compare(QLatin1String("src"), Qt::CaseInsensitive) == 0)
                    && !isInner(value) && !isInlineRaster(value))
                    continue;
                if (namesOutside(value))
                    continue;
                writer.writeAttribute(attribute.qualifiedName().toString(), value.toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (skipDepth > 0)
                --skipDepth;
            else
                writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (skipDepth > 0)
                break;
            // A stylesheet that names other files is left out as a whole.
            if (reader.text().contains(QLatin1String("url"), Qt::CaseInsensitive)
                || reader.text().contains(QLatin1String("@import"), Qt::CaseInsensitive)) {
                if (namesOutside(reader.text()))
                    break;
            }
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        default:
            // Comments, processing instructions (xml-stylesheet), the DTD and its
            // entity declarations: none is needed to draw the picture.
            break;
        }
    }
    if (reader.hasError())
        return QByteArray();
    writer.writeEndDocument();
    return out;
}
