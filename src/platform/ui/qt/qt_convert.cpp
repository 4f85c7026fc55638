// Text, font, colour, alignment and cursor conversion between the front's
// terms and Qt's.
#include <QFile>
#include <algorithm>
#include <cmath>

#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {

// Converts values between the front's types and Qt's, keeping no state between calls. Text enters
// through toQt, on which the display variants build, and toWindowTitle builds on toDisplay in
// turn. The label and gauge peers pass colours from toQColor to contrast to choose a text colour
// that reads.
QString toQt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString toDisplay(const std::string& text)
{
    QString s = toQt(text);
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return s;
}

QString toMultiLine(const std::string& text)
{
    QString s = toQt(text);
    // Must come before the loop, which would turn the CR of a CR LF into a second line break and
    // show an empty line.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar& c : s)
        if (c == QLatin1Char('\r'))
            c = QLatin1Char('\n');
        else if (c != QLatin1Char('\n') && c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return s;
}

QString toWindowTitle(const std::string& text)
{
    QString s = toDisplay(text);
    s.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return s;
}

std::string fromQt(const QString& text)
{
    return text.toStdString();
}

std::string pathFromQt(const QString& path)
{
    // Uses the file system's encoding, where fromQt always gives UTF-8.
    return QFile::encodeName(path).toStdString();
}

QFont toQFont(const Font& font)
{
    QFont f(toQt(font.name));
    // A negative height is the character height in pixels; a positive one
    // is the cell height, of which the character takes about four fifths.
    const int pixels = font.height < 0 ? -font.height : font.height * 4 / 5;
    // Integer division makes a height of 20 into 16 pixels but 1 into 0; with 0 the font keeps
    // Qt's default size.
    if (pixels > 0)
        f.setPixelSize(pixels);
    f.setStyleHint(QFont::SansSerif);
    f.setBold(font.bold);
    f.setUnderline(font.underline);
    return f;
}

QColor toQColor(Colour colour)
{
    // Red is in the high byte: 0xFF8000 gives 255, 128, 0. Bits above the low 24 are ignored.
    return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

namespace {
// Relative luminance, as the accessibility guidelines define it.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter; the 0.05 keeps the
    // divisor above zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Qt::Alignment toQtAlign(Align align)
{
    switch (align) {
    case Align::Right:
        return Qt::AlignRight;
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Left:
        break;
    }
    // Horizontal part only: the label peer adds the vertical flag.
    return Qt::AlignLeft;
}

Qt::CursorShape toQtCursor(Cursor cursor)
{
    switch (cursor) {
    case Cursor::AppStart:
        return Qt::BusyCursor;
    case Cursor::HandPoint:
        return Qt::PointingHandCursor;
    case Cursor::Default:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace platform::qt
