/*
 * Reads colour databases line by line with regular expressions and keeps the resulting Colors in
 * one map by name. A value is consumed from the left: the take functions match one part at the
 * start of a shrinking view, and parseNextColorDef joins the parts into at most one entry per
 * call. Loading runs files, then palette, then aliases, because a later insert replaces an earlier
 * one and an alias can name a colour from another file. Names not in the map go through the same
 * value parser when they are looked up.
 */
#include "ColorEngine.h"

#include "Resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegExp>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

namespace {

// Each pattern is compiled once; callers match on a copy, which shares the compiled form.
const QRegExp& definitionLinePattern()
{
    // Group 1 is the name with its quotes, group 2 the separator, group 3 the raw value. Only word
    // characters and whitespace may stand between the quotes, so a line for "a-b" does not match.
    static const QRegExp pattern(QStringLiteral("\\s*(\"(?:\\s*\\w+\\s*)+\")(\\s+N\\s+)(.*)"));
    return pattern;
}

const QRegExp& aliasLinePattern()
{
    static const QRegExp pattern(QStringLiteral("\\s*(\"(?:\\s*\\w+\\s*)+\")\\s+(\"(?:\\s*\\w+\\s*)+\")\\s*"));
    return pattern;
}

const QRegExp& numberLinePattern()
{
    static const QRegExp pattern(QStringLiteral("(\\s*\\d+\\s*)+"));
    return pattern;
}

const QRegExp& blinkingValuePattern()
{
    // At least one character must stand between the brackets, so "<>" is not a blinking value.
    static const QRegExp pattern(QStringLiteral("<.+>"));
    return pattern;
}

// The patterns below are matched at the start of the rest only.
const QRegExp& durationPattern()
{
    static const QRegExp pattern(QStringLiteral("^\\d+"));
    return pattern;
}

const QRegExp& color255Pattern()
{
    // Three or four channels, digits only: "{-1,0,0}" does not match at all, while "{300,0,0}"
    // matches and is turned down later by makeColor.
    static const QRegExp pattern(QStringLiteral("^\\{\\s*\\d+(\\s*,\\s*\\d+){2,3}\\s*\\}"));
    return pattern;
}

const QRegExp& color100Pattern()
{
    static const QRegExp pattern(QStringLiteral("^\\[\\s*\\d+(\\s*,\\s*\\d+){2,3}\\s*\\]"));
    return pattern;
}

const QRegExp& aliasValuePattern()
{
    static const QRegExp pattern(QStringLiteral("^\"(\\s*\\w+\\s*)+\""));
    return pattern;
}

// The text matched at the start of `rest`; empty when the pattern does not stand there. The rest stays a view into
// the line, so that taking one part after another reads a long line once.
QString matchAtStart(const QRegExp& pattern, const QStringRef& rest)
{
    // Must come first, because the match below dereferences string(), which is null for a
    // default-constructed view.
    if (rest.isEmpty() || rest.string() == nullptr)
        return QString();
    QRegExp matcher(pattern);
    // CaretAtOffset lets "^" match at the position of the view instead of at the start of the
    // underlying string. The matcher sees that string to its end, beyond the end of the view, so a
    // match longer than the view is refused.
    if (matcher.indexIn(*rest.string(), rest.position(), QRegExp::CaretAtOffset) != rest.position()
        || matcher.matchedLength() > rest.size())
        return QString();
    return matcher.cap(0);
}

// The channel values of "{r,g,b[,a]}" or "[r,g,b[,a]]"; a number too large for an int reads as -1 (out of range).
QVector<qint64> channelValues(const QString& taken)
{
    QVector<qint64> values;
    // mid cuts off the two brackets and trimmed removes blanks round the commas: "{0, 128 ,255}"
    // gives 0, 128, 255. The patterns let only three or four numbers through, so at most the alpha
    // is left for the callers to add.
    for (const QString& part : taken.mid(1, taken.size() - 2).split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        values.append(ok ? value : -1);
    }
    return values;
}

// Invalid when a channel lies outside 0..255 (checked here so that Qt does not warn about it).
QColor makeColor(const QVector<qint64>& channels)
{
    for (qint64 channel : channels) {
        if (channel < 0 || channel > 255)
            return QColor();
    }
    // Reads four channels without checking the count, so callers append a missing alpha first.
    return QColor(int(channels.at(0)), int(channels.at(1)), int(channels.at(2)), int(channels.at(3)));
}

} // namespace

QSharedPointer<ColorEngine> ColorEngine::m_instance;

ColorEngine::ColorEngine(const MsgLoggingProducer* parent, QObject* qparent)
    : QObject(qparent)
    , ColorUsageCounter(parent)
    , m_blinkTimer(new QTimer(this))
{
    // Ticks arrive through the event loop; each one works on whatever m_colors holds by then.
    m_blinkTimer->setInterval(BlinkIntervalMs);
    connect(m_blinkTimer, &QTimer::timeout, this, &ColorEngine::blinkingTimeout);
    m_blinkTimer->start();
}

QSharedPointer<ColorEngine> ColorEngine::getInstance(const MsgLoggingProducer* parent)
{
    if (!m_instance) {
        // Stored before the load starts, so a getInstance call made during loading gets this same
        // engine instead of creating a second one.
        m_instance = QSharedPointer<ColorEngine>(new ColorEngine(parent, nullptr));
        m_instance->loadAllColorDbs();
    }
    return m_instance;
}

QSharedPointer<Color> ColorEngine::getColor(const QString& name) const
{
    // Names made up below are stored too, so a name is parsed, and its problems logged, on its
    // first look-up only.
    const auto known = m_colors.constFind(name);
    if (known != m_colors.constEnd())
        return known.value();
    // A name such as "{0,0,255}" or "<{255,0,0},4,{0,0,0},4>" is its own definition.
    QSharedPointer<Color> color(new Color(this, name));
    if (!parseColorValue(this, color, name) || color->entryCount() == 0)
        m_unresolved.insert(name); // shown black
    color->ensureNotEmpty();
    m_colors.insert(name, color);
    return color;
}

bool ColorEngine::resolves(const QString& name) const
{
    // Nothing takes a name out of m_unresolved, so a failure is final and later calls end here.
    if (m_unresolved.contains(name))
        return false;
    const QSharedPointer<Color> color = getColor(name);
    // m_unresolved is asked again because getColor may just have added the name; its black
    // fallback entry would otherwise pass the validity check below.
    bool resolved = !m_unresolved.contains(name) && color->entryCount() > 0;
    // One entry without a valid colour, such as an unresolved alias in a blinking sequence, makes
    // the whole name unresolved.
    for (int i = 0; resolved && i < color->entryCount(); ++i)
        resolved = color->entryAt(i)->getColor().isValid();
    if (!resolved)
        m_unresolved.insert(name);
    return resolved;
}

QStringList ColorEngine::unresolvedNames() const
{
    // A QSet has no fixed order, hence the sort. The set also holds names that getColor itself
    // failed to parse.
    QStringList names(m_unresolved.cbegin(), m_unresolved.cend());
    names.sort();
    return names;
}

void ColorEngine::blinkingTimeout()
{
    // A copy: a listener may ask getColor for a new name, which inserts into m_colors.
    const QMap<QString, QSharedPointer<Color>> colors = m_colors;
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it) {
        // The tick stands first in the condition so that colours not on screen advance as well; a
        // name shown later joins its sequence at the current step.
        if (it.value()->dynamicColorTick() && isColorUsed(it.key()))
            emit colorChanged(it.key(), it.value()->getActiveColor());
    }
}

void ColorEngine::loadAllColorDbs()
{
    for (const QString& file : getColorDbs())
        addColorDatabase(file);
    addApplicationPaletteColors();
    resoveAliases();
}

QVector<QString> ColorEngine::getColorDbs() const
{
    QVector<QString> files;
    // Levels 1..N are the project paths, N + 1 is the product installation.
    const int levels = Resources::getNumberOfProjPaths() + 1;
    for (int level = 1; level <= levels; ++level) {
        const QString path = QString::fromLocal8Bit(Resources::getColorDbDir(level).toByteArray());
        // A QDir made from an empty path means the current directory, whose files would then be
        // read as colour databases.
        if (path.isEmpty())
            continue;
        QDir dir(path);
        if (!dir.exists())
            continue;
        QStringList openDirs;
        addColorDbOfDir(dir, files, openDirs);
    }
    return files;
}

void ColorEngine::addColorDbOfDir(QDir& dir, QVector<QString>& files, QStringList& openDirs) const
{
    // entryList sorts by name, ignoring case, unless told otherwise. This fixes which file wins: a
    // name defined in both a.txt and b.txt keeps the definition of b.txt.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Readable))
        files.append(dir.absoluteFilePath(name));
    // openDirs works as a stack of the directories from the starting one down to this one. With a
    // link /db/sub/up to /db, the canonical path of the link is already on the stack and the link
    // is skipped.
    openDirs.append(dir.canonicalPath());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir subDir(dir.absoluteFilePath(name));
        const QString canonical = subDir.canonicalPath();
        if (openDirs.contains(canonical)) {
            MSG_WARNING(this) << "color database directory " << subDir.absolutePath() << " links back to " << canonical
                              << ", not followed";
            continue;
        }
        addColorDbOfDir(subDir, files, openDirs);
    }
    // Only the directories above stay listed, so a directory reached through two sibling links is
    // read both times.
    openDirs.removeLast();
}

void ColorEngine::addColorDatabase(const QString& filePath)
{
    QString problem;
    // A file with a problem still contributes the colours of the lines that could be read.
    const QMap<QString, QSharedPointer<Color>> colors = parseColorDatabaseFile(this, filePath, &problem);
    if (!problem.isEmpty())
        m_loadProblems.append(problem);
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it)
        m_colors.insert(it.key(), it.value());
}

void ColorEngine::addApplicationPaletteColors()
{
    addApplicationPaletteColor(QStringLiteral("_3DFace"), QPalette::Window);
    addApplicationPaletteColor(QStringLiteral("_3DText"), QPalette::WindowText);
    addApplicationPaletteColor(QStringLiteral("_Button"), QPalette::Button);
    addApplicationPaletteColor(QStringLiteral("_ButtonText"), QPalette::ButtonText);
    addApplicationPaletteColor(QStringLiteral("_ButtonShadow"), QPalette::Shadow);
    addApplicationPaletteColor(QStringLiteral("_Window"), QPalette::Base);
    addApplicationPaletteColor(QStringLiteral("_WindowText"), QPalette::Text);
    addApplicationPaletteColor(QStringLiteral("_ToolTip"), QPalette::ToolTipBase);
    addApplicationPaletteColor(QStringLiteral("_ToolTipText"), QPalette::ToolTipText);
    const QString transparent = QStringLiteral("_Transparent");
    m_colors.insert(transparent, QSharedPointer<Color>::create(this, transparent, QColor::fromRgb(0, 0, 0, 0)));
}

void ColorEngine::addApplicationPaletteColor(const QString& name, QPalette::ColorRole role)
{
    // Copies the colour as it is now; a later change of the application palette does not reach the
    // stored Color.
    const QColor color = QGuiApplication::palette().color(QPalette::Active, role);
    m_colors.insert(name, QSharedPointer<Color>::create(this, name, color));
}

void ColorEngine::resoveAliases()
{
    // qAsConst keeps the loop from detaching the map, which resolveAliases reads at the same time.
    for (const QSharedPointer<Color>& color : qAsConst(m_colors))
        color->resolveAliases(m_colors);
}

QMap<QString, QSharedPointer<Color>> ColorEngine::parseColorDatabaseFile(
    const MsgLoggingProducer* log, const QString& filePath, QString* problem)
{
    if (problem)
        problem->clear();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (problem)
            *problem = QStringLiteral("colour database file %1 cannot be read: %2").arg(filePath, file.errorString());
        return {};
    }
    // Checked before any line is read. The limit is 4 * 1024 * 1024 = 4194304 bytes, and a file of
    // exactly that size is still read.
    if (file.size() > MaxColorDatabaseFileSize) {
        MSG_WARNING(log) << "color database file " << filePath << " has " << file.size()
                         << " bytes, more than the limit of " << MaxColorDatabaseFileSize << ", not read";
        if (problem)
            *problem = QStringLiteral("colour database file %1 has %2 bytes, more than the limit of %3: not read")
                           .arg(filePath)
                           .arg(file.size())
                           .arg(MaxColorDatabaseFileSize);
        return {};
    }
    QVector<int> unreadLines;
    QMap<QString, QSharedPointer<Color>> colors = parseColorDatabase(log, file, &unreadLines);
    // Unread lines take precedence in the report and do not discard the colours found. The other
    // branch is reached by a file that is empty or holds only blank and number lines.
    if (problem && !unreadLines.isEmpty()) {
        *problem = QStringLiteral("colour database file %1: %2 %3 not read (the first: line %4)")
                       .arg(filePath)
                       .arg(unreadLines.size())
                       .arg(unreadLines.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                       .arg(unreadLines.first());
    } else if (problem && colors.isEmpty()) {
        *problem = QStringLiteral("colour database file %1 defines no colour").arg(filePath);
    }
    return colors;
}

QMap<QString, QSharedPointer<Color>> ColorEngine::parseColorDatabase(
    const MsgLoggingProducer* log, QIODevice& device, QVector<int>* unreadLines)
{
    QMap<QString, QSharedPointer<Color>> colors;
    QTextStream stream(&device);
    int lineNumber = 0;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        ++lineNumber;
        // Null stands both for a number line and for a line that failed, so the number pattern is
        // tested again below to count only the failures. Of two lines with the same name, the
        // later one wins.
        const QSharedPointer<Color> color = parseColorLine(log, line);
        if (color)
            colors.insert(color->getName(), color);
        else if (unreadLines && !line.trimmed().isEmpty() && !QRegExp(numberLinePattern()).exactMatch(line))
            unreadLines->append(lineNumber); // a blank line loses nothing
    }
    return colors;
}

QSharedPointer<Color> ColorEngine::parseColorLine(const MsgLoggingProducer* log, QString line)
{
    QString name;
    QString value;
    QRegExp definition(definitionLinePattern());
    QRegExp alias(aliasLinePattern());
    // For the line "Red" N {255,0,0} the name becomes Red and the value {255,0,0}.
    if (definition.exactMatch(line)) {
        name = definition.cap(1);
        value = definition.cap(3);
    } else if (alias.exactMatch(line)) {
        // The second name keeps its quotes, because takeColorAlias recognises an alias by them;
        // the line "A" "B" is thus parsed like "A" N "B".
        name = alias.cap(1);
        value = alias.cap(2);
    } else if (QRegExp(numberLinePattern()).exactMatch(line)) {
        return {};
    } else {
        MSG_WARNING(log) << "the syntax of color line was not recognized: " << line;
        return {};
    }
    // Blanks inside the quotes stay part of the name, as they do in takeColorAlias, so an alias
    // must be written with the same blanks.
    name = name.trimmed().remove(QLatin1Char('"'));
    QSharedPointer<Color> color(new Color(log, name));
    if (!parseColorValue(log, color, value.trimmed()))
        return {};
    return color;
}

bool ColorEngine::parseColorValue(const MsgLoggingProducer* log, QSharedPointer<Color>& color, const QString& value)
{
    const bool dynamic = QRegExp(blinkingValuePattern()).exactMatch(value);
    // A view into value without the angle brackets; value must stay unchanged while rest is in
    // use.
    QStringRef rest = dynamic ? value.midRef(1, value.size() - 2) : value.midRef(0);
    // Each successful pass takes at least one colour or alias off the rest, so the loop ends. An
    // empty value returns true without adding an entry, which is why getColor and resolves look at
    // entryCount too.
    while (!rest.isEmpty()) {
        if (!parseNextColorDef(log, rest, dynamic, color)) {
            MSG_WARNING(log) << "failed to parse color definition: " << value << ", stopped on: " << rest.toString();
            return false;
        }
    }
    return true;
}

bool ColorEngine::parseNextColorDef(
    const MsgLoggingProducer* log, QStringRef& rest, bool dynamic, QSharedPointer<Color>& color)
{
    // A colour whose channels are out of range is taken from the rest but counts as no colour.
    QString aliasName;
    // The opening character decides which take function matches; the others leave rest as it is.
    // In <{255,0,0},4,{0,0,0},4> the first call takes {255,0,0}, leaving 4,{0,0,0},4, then the 4,
    // and adds red for 4 ticks, that is 500 ms.
    QColor value = takeColor255Based(log, rest);
    if (!value.isValid())
        value = takeColor100Based(log, rest);
    if (!value.isValid())
        aliasName = takeColorAlias(log, rest);
    if (!value.isValid() && aliasName.isEmpty()) {
        MSG_WARNING(log) << "unexpected syntax: don't known how to take next color from: " << rest.toString();
        return false;
    }

    int duration = 0;
    if (dynamic) {
        const QString digits = matchAtStart(durationPattern(), rest);
        if (digits.isEmpty())
            return true; // a colour without duration is dropped
        removeProcessedStringPart(digits, rest);
        duration = digits.toInt(); // 0 when it does not fit an int
        // The colour just taken is not added, but earlier entries stay:
        // <{255,0,0},4,{0,0,0},0,{0,0,255},4> keeps red alone.
        if (duration < 1) {
            rest = QStringRef(); // ends the sequence
            return true;
        }
    }
    if (value.isValid())
        color->addColor(value, duration);
    else
        color->addAliasColor(aliasName, duration);
    return true;
}

QColor ColorEngine::takeColor255Based(const MsgLoggingProducer* log, QStringRef& rest)
{
    const QString taken = matchAtStart(color255Pattern(), rest);
    if (taken.isEmpty())
        return QColor();
    MSG_DEBUG(log) << "255 based: " << taken;
    removeProcessedStringPart(taken, rest);
    QVector<qint64> channels = channelValues(taken);
    // Without an alpha the colour is opaque.
    if (channels.size() == 3)
        channels.append(255);
    return makeColor(channels);
}

QColor ColorEngine::takeColor100Based(const MsgLoggingProducer* log, QStringRef& rest)
{
    const QString taken = matchAtStart(color100Pattern(), rest);
    if (taken.isEmpty())
        return QColor();
    MSG_DEBUG(log) << "100 based: " << taken;
    removeProcessedStringPart(taken, rest);
    QVector<qint64> channels = channelValues(taken);
    // Added before the scaling below, which turns 100 into 255.
    if (channels.size() == 3)
        channels.append(100);
    // Integer division rounds down: 50 becomes 127. A channel of 101 becomes 257, which makeColor
    // refuses. The 64-bit type keeps the product of the largest int and 255 from overflowing.
    for (qint64& channel : channels)
        channel = channel < 0 ? -1 : channel * 255 / 100;
    return makeColor(channels);
}

QString ColorEngine::takeColorAlias(const MsgLoggingProducer* log, QStringRef& rest)
{
    const QString taken = matchAtStart(aliasValuePattern(), rest);
    if (taken.isEmpty())
        return QString();
    MSG_DEBUG(log) << "alias: " << taken;
    removeProcessedStringPart(taken, rest);
    return QString(taken).remove(QLatin1Char('"'));
}

void ColorEngine::removeProcessedStringPart(const QString& taken, QStringRef& rest)
{
    // Only the length of taken is used, so it must be the text at the very start of rest. Blanks
    // and one comma after it go too: {255,0,0} , 4 leaves 4. A second comma would stay and match
    // no pattern.
    rest = rest.mid(taken.size()).trimmed();
    if (rest.startsWith(QLatin1Char(','))) {
        rest = rest.mid(1).trimmed();
    }
}
