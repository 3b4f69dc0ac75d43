/*
 * Turns a JSON project description into a SimProject and installs it in SimRuntime. Reader walks
 * the known top-level keys in a fixed order and feeds a SimProjectBuilder, because later steps
 * look up what earlier ones stored. Top-level keys it does not know are collected and, once the
 * project is built, handed to the section readers registered for them. These work in two phases:
 * they read before the project is installed and apply after it, so a failed load leaves the
 * installed project alone. parse() does the same build but neither installs nor calls a section
 * reader.
 */
#include "SimProjectLoader.h"

#include "LangTextVar.h"
#include "RecVar.h"
#include "SimProjectBuilder.h"
#include "SimRuntime.h"
#include "SimSectionReader.h"
#include "SimValueCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <memory>

namespace {

// The registry is a static inside the function, so it is constructed on first use and can be
// filled from static initialisers of other source files. The pointers are not owned: nothing here
// deletes a reader.
QMap<QString, SimSectionReader*>& sectionReaders()
{
    static QMap<QString, SimSectionReader*> readers;
    return readers;
}

// A key path in the file ("dps[2].elements.state"), spelled out only when a failure names it: a plant-size project
// has hundreds of thousands of places and nearly never an error. Refers to its parent: lives on the stack only.
class Place
{
public:
    // The root of the file: its text is empty, and fail() then writes the message without a place
    // in front.
    Place() = default;
    Place(const QString& key)
        : m_key(key)
    {
    }
    // Keeps a pointer to `parent`, not a copy. A temporary parent is fine inside one full
    // expression, such as fail(Place(Place(key), i), ...), because the text is built before that
    // expression ends; a Place that is kept in a variable needs a parent that is a variable too.
    Place(const Place& parent, const QString& key)
        : m_parent(&parent)
        , m_key(key)
    {
    }
    Place(const Place& parent, int index)
        : m_parent(&parent)
        , m_index(index)
    {
    }

    // Walks up to the root and joins the parts on the way back: key "dps", then index 2, then key
    // "elements" gives "dps", "dps[2]", "dps[2].elements".
    QString text() const
    {
        const QString parent = m_parent ? m_parent->text() : QString();
        if (m_index >= 0)
            return QStringLiteral("%1[%2]").arg(parent).arg(m_index);
        return parent.isEmpty() ? m_key : parent + QLatin1Char('.') + m_key;
    }

private:
    const Place* m_parent = nullptr; // not owned
    QString m_key;
    // -1 marks a place named by a key; 0 and above is an array index.
    int m_index = -1;
};

// Reads one project file into a builder; every failure names its place (a key path) in the file.
class Reader
{
public:
    // `baseDir` is the directory that relative paths in the project are resolved against. One
    // Reader serves one load, since its error, unknown keys and text caches are not reset.
    Reader(const QString& baseDir)
        : m_baseDir(baseDir)
    {
    }

    bool read(const QJsonObject& root, SimProjectBuilder& builder, QString& error);
    const QStringList& unknownKeys() const { return m_unknownKeys; }

private:
    // Returns false in all cases, so callers can write `return fail(...)`. The first error wins: a
    // later one, raised while the callers unwind, does not replace the more precise place.
    bool fail(const Place& place, const QString& message)
    {
        if (m_error.isEmpty()) {
            const QString text = place.text();
            m_error = text.isEmpty() ? message : QStringLiteral("%1: %2").arg(text, message);
        }
        return false;
    }
    // The builder's first error, at `place`.
    bool check(const SimProjectBuilder& builder, const Place& place)
    {
        // The builder ignores calls after its first failure and keeps that error, so one check may
        // follow several calls; the place is then as exact as the group of calls it covers.
        return builder.isOk() || fail(place, builder.error());
    }
    bool onlyKeys(const QJsonObject& object, const QStringList& keys, const Place& place);
    bool need(const QJsonObject& object, const QString& key, QJsonValue::Type type, const Place& place);
    bool optional(const QJsonObject& object, const QString& key, QJsonValue::Type type, const Place& place);
    bool readLangText(const QJsonValue& value, const Place& place, LangText& text);
    bool readSystems(const QJsonValue& value, SimProjectBuilder& builder);
    bool readTypes(const QJsonValue& value, SimProjectBuilder& builder);
    bool readDps(const QJsonValue& value, SimProjectBuilder& builder);
    bool readElement(const QJsonObject& object, const QString& element, const Place& place, SimProjectBuilder& builder);
    bool readAlert(const QJsonValue& value, const Place& place, SimElementAlertConfig& config);
    bool readCtrlLibraries(const QJsonValue& value, SimProjectBuilder& builder);
    QString path(const QString& value) const;
    // Texts that repeat over many data points (colour names, alert and comment texts) are held once, shared by every
    // copy: a plant-size project carries tens of thousands of each.
    QString shared(const QString& text);
    LangText shared(const LangText& text);

    QString m_baseDir;
    // The position in this list is the language index used in LangText. The default stands when
    // the file has no "languages"; read() replaces it before any text is read, as the text caches
    // below depend on it.
    QStringList m_languages { QStringLiteral("en_US.utf8") };
    // Top-level keys read() has no use for; load() looks for their section readers.
    QStringList m_unknownKeys;
    QString m_error;
    QSet<QString> m_texts;
    QHash<QByteArray, LangText> m_langTexts; // by the texts of all languages, each ended by a 0 byte
    QHash<QString, LangText> m_plainTexts; // by the one text given for every language
};

// Returns the stored copy of an equal text, so that QString's implicit sharing leaves one buffer
// for all users. An empty text has nothing worth sharing and skips the lookup.
QString Reader::shared(const QString& text)
{
    if (text.isEmpty())
        return text;
    const auto found = m_texts.constFind(text);
    return found != m_texts.constEnd() ? *found : *m_texts.insert(text);
}

LangText Reader::shared(const LangText& text)
{
    QByteArray key;
    key.reserve(64);
    for (int i = 0; i < text.getNumberOfLanguages(); ++i) {
        key += text.getText(i).toByteArray();
        // The 0 byte keeps the borders between languages in the key: without it the texts "ab",
        // "c" and "a", "bc" would both give "abc" and be taken for the same LangText.
        key += '\0';
    }
    const auto found = m_langTexts.constFind(key);
    return found != m_langTexts.constEnd() ? *found : *m_langTexts.insert(key, text);
}

// Wording that completes "expected %1" in optional().
QString typeText(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("a value");
    }
}

// `keys` must not hold a key twice. With keys a, a and an object of a, b the count would be 2 of 2
// and the unknown b would pass.
bool Reader::onlyKeys(const QJsonObject& object, const QStringList& keys, const Place& place)
{
    // Looking the known keys up is cheaper than making a text of every key the object has; the walk that names the
    // unknown key runs only when the counts differ.
    int known = 0;
    // Example: an object with "path" and "typ" against the keys "path" and "type" counts 1 known
    // of 2, so the walk below runs and names "typ". Callers test this before need(), so a misspelt
    // key is reported as unknown rather than as missing.
    for (const QString& key : keys)
        known += object.contains(key) ? 1 : 0;
    if (known == object.size())
        return true;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!keys.contains(it.key()))
            return fail(
                Place(place, it.key()), QStringLiteral("unknown key (known: %1)").arg(keys.join(QStringLiteral(", "))));
    }
    return true;
}

// Tells a missing key from one of the wrong type; the type check itself is left to optional().
bool Reader::need(const QJsonObject& object, const QString& key, QJsonValue::Type type, const Place& place)
{
    if (!object.contains(key))
        return fail(Place(place, key), QStringLiteral("missing"));
    return optional(object, key, type, place);
}

bool Reader::optional(const QJsonObject& object, const QString& key, QJsonValue::Type type, const Place& place)
{
    const QJsonValue value = object.value(key);
    // A missing key reads as undefined and passes. An explicit null is a value of type Null, so it
    // fails like any other wrong type. After this check a toX(default) call falls back to its
    // default for a missing key, not for a wrong type.
    if (!value.isUndefined() && value.type() != type)
        return fail(Place(place, key), QStringLiteral("expected %1").arg(typeText(type)));
    return true;
}

// Accepts one text for all languages or an object keyed by language name. `text` may be partly
// filled when this returns false.
bool Reader::readLangText(const QJsonValue& value, const Place& place, LangText& text)
{
    // A language that the object form leaves out keeps what a fresh LangText holds for it, not
    // something from the caller.
    text = LangText();
    if (value.isString()) {
        const QString plain = value.toString();
        const auto found = m_plainTexts.constFind(plain);
        // Repeated plain texts end here, without building a LangText or its key for shared().
        if (found != m_plainTexts.constEnd()) {
            text = *found;
            return true;
        }
        for (int i = 0; i < m_languages.size(); ++i)
            text.setText(i, CharString(plain.toLatin1()));
        // Goes through shared() as well, so a plain text and an object that spells out the same
        // texts end up as one entry.
        text = shared(text);
        m_plainTexts.insert(plain, text);
        return true;
    }
    if (!value.isObject())
        return fail(place, QStringLiteral("expected a text or an object of texts per language"));
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // The index must come from m_languages, the list given to the builder, and not from the
        // order of the keys in this object.
        const int language = m_languages.indexOf(it.key());
        if (language < 0)
            return fail(Place(place, it.key()), QStringLiteral("not a language of the project"));
        if (!it.value().isString())
            return fail(Place(place, it.key()), QStringLiteral("expected a text"));
        text.setText(language, CharString(it.value().toString().toLatin1()));
    }
    text = shared(text);
    return true;
}

// Reads the whole object into `builder`. Unknown top-level keys are no error at this point,
// because a section reader may exist for them; unknown keys further down fail in onlyKeys().
bool Reader::read(const QJsonObject& root, SimProjectBuilder& builder, QString& error)
{
    static const QStringList known = { QStringLiteral("languages"), QStringLiteral("activeLanguage"),
        QStringLiteral("systems"), QStringLiteral("types"), QStringLiteral("dps"), QStringLiteral("projectPaths"),
        QStringLiteral("productPath"), QStringLiteral("ctrlLibraries") };
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (!known.contains(it.key()))
            m_unknownKeys.append(it.key());
    }
    // Covers just the keys handled in this method; the other known keys are checked by their own
    // read methods.
    bool ok = optional(root, QStringLiteral("languages"), QJsonValue::Array, Place())
        && optional(root, QStringLiteral("activeLanguage"), QJsonValue::Double, Place())
        && optional(root, QStringLiteral("projectPaths"), QJsonValue::Array, Place())
        && optional(root, QStringLiteral("productPath"), QJsonValue::String, Place());
    if (ok && root.contains(QStringLiteral("languages"))) {
        QStringList languages;
        const QJsonArray array = root.value(QStringLiteral("languages")).toArray();
        // `ok` in the condition ends the loop after a bad entry; the text appended for that entry
        // is dropped, as the list is used only when `ok` still holds.
        for (int i = 0; ok && i < array.size(); ++i) {
            if (!array.at(i).isString())
                ok = fail(Place(Place(QStringLiteral("languages")), i), QStringLiteral("expected a text"));
            languages.append(array.at(i).toString());
        }
        if (ok) {
            // Must happen before the first readLangText() call, which turns language names into
            // positions in this list.
            m_languages = languages;
            // A missing "activeLanguage" selects index 0, and so does a number that is not whole,
            // since toInt() then returns its default.
            builder.setLanguages(languages, root.value(QStringLiteral("activeLanguage")).toInt(0));
            ok = check(builder, Place(QStringLiteral("languages")));
        }
    } else if (ok && root.contains(QStringLiteral("activeLanguage"))) {
        // Without a "languages" key the index applies to the default list.
        builder.setLanguages(m_languages, root.value(QStringLiteral("activeLanguage")).toInt());
        ok = check(builder, Place(QStringLiteral("activeLanguage")));
    }
    // The order matters: readElement() resolves elements against the draft project, which needs
    // the systems, types and data point to be there. "systems" is required; the other three accept
    // an undefined value as nothing to add.
    ok = ok && readSystems(root.value(QStringLiteral("systems")), builder)
        && readTypes(root.value(QStringLiteral("types")), builder)
        && readDps(root.value(QStringLiteral("dps")), builder)
        && readCtrlLibraries(root.value(QStringLiteral("ctrlLibraries")), builder);
    // A missing key gives an empty array, so the loop does not run.
    const QJsonArray paths = root.value(QStringLiteral("projectPaths")).toArray();
    for (int i = 0; ok && i < paths.size(); ++i) {
        if (!paths.at(i).isString() || paths.at(i).toString().isEmpty())
            ok = fail(Place(Place(QStringLiteral("projectPaths")), i), QStringLiteral("expected a directory"));
        else
            builder.addProjectPath(path(paths.at(i).toString()));
    }
    if (ok && root.contains(QStringLiteral("productPath")))
        builder.setProductPath(path(root.value(QStringLiteral("productPath")).toString()));
    ok = ok && check(builder, Place(QStringLiteral("projectPaths")));
    // Also written on success, when m_error is empty, so an old text in the caller's `error` is
    // cleared.
    error = m_error;
    return ok;
}

// Requires at least one system and one marked as own; a missing "systems" key arrives as undefined
// and fails the array test.
bool Reader::readSystems(const QJsonValue& value, SimProjectBuilder& builder)
{
    const Place place(QStringLiteral("systems"));
    if (!value.isArray() || value.toArray().isEmpty())
        return fail(place, QStringLiteral("expected an array of at least one system"));
    const QJsonArray systems = value.toArray();
    for (int i = 0; i < systems.size(); ++i) {
        const Place here(place, i);
        if (!systems.at(i).isObject())
            return fail(here, QStringLiteral("expected an object"));
        const QJsonObject system = systems.at(i).toObject();
        if (!onlyKeys(system,
                { QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("own"),
                    QStringLiteral("connected") },
                here)
            || !need(system, QStringLiteral("number"), QJsonValue::Double, here)
            || !need(system, QStringLiteral("name"), QJsonValue::String, here)
            || !optional(system, QStringLiteral("own"), QJsonValue::Bool, here)
            || !optional(system, QStringLiteral("connected"), QJsonValue::Bool, here))
            return false;
        const double number = system.value(QStringLiteral("number")).toDouble();
        // Rejects fractions: 1.5 becomes 1 as int, and 1.0 differs from 1.5.
        if (number != double(int(number)))
            return fail(Place(here, QStringLiteral("number")), QStringLiteral("expected a whole number"));
        // Defaults for missing flags: not the own system, but connected.
        builder.addSystem(int(number), system.value(QStringLiteral("name")).toString(),
            system.value(QStringLiteral("own")).toBool(false), system.value(QStringLiteral("connected")).toBool(true));
        // Checked after each system so that the error names its index, for example "systems[1]".
        if (!check(builder, here))
            return false;
    }
    // Can be tested only after the loop, as any entry may be the own system. The draft reports 0
    // while there is none.
    if (builder.draft().ownSystem() == 0)
        return fail(place, QStringLiteral("no system is marked \"own\""));
    return true;
}

// Hands each type to the builder in one call, after its element list has been read completely. A
// missing "types" key is fine.
bool Reader::readTypes(const QJsonValue& value, SimProjectBuilder& builder)
{
    const Place place(QStringLiteral("types"));
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return fail(place, QStringLiteral("expected an array"));
    const QJsonArray types = value.toArray();
    for (int i = 0; i < types.size(); ++i) {
        const Place here(place, i);
        if (!types.at(i).isObject())
            return fail(here, QStringLiteral("expected an object"));
        const QJsonObject type = types.at(i).toObject();
        if (!onlyKeys(type, { QStringLiteral("name"), QStringLiteral("rootType"), QStringLiteral("elements") }, here)
            || !need(type, QStringLiteral("name"), QJsonValue::String, here)
            || !optional(type, QStringLiteral("rootType"), QJsonValue::String, here)
            || !optional(type, QStringLiteral("elements"), QJsonValue::Array, here))
            return false;
        // NOTYPE_VAR has two roles: here it means a root element without a value, while
        // typeByName() returns it for an unknown name. The contains() test keeps the two apart.
        VariableType rootType = NOTYPE_VAR;
        if (type.contains(QStringLiteral("rootType"))) {
            rootType = SimValueCodec::typeByName(type.value(QStringLiteral("rootType")).toString());
            if (rootType == NOTYPE_VAR)
                return fail(Place(here, QStringLiteral("rootType")),
                    QStringLiteral("unknown value type (known: %1)")
                        .arg(SimValueCodec::typeNames().join(QStringLiteral(", "))));
        }
        QList<QPair<QString, VariableType>> elements;
        const QJsonArray array = type.value(QStringLiteral("elements")).toArray();
        // Has to be a named variable: each elementPlace in the loop points to it.
        const Place elementsPlace(here, QStringLiteral("elements"));
        for (int e = 0; e < array.size(); ++e) {
            const Place elementPlace(elementsPlace, e);
            if (!array.at(e).isObject())
                return fail(elementPlace, QStringLiteral("expected an object"));
            const QJsonObject element = array.at(e).toObject();
            if (!onlyKeys(element, { QStringLiteral("path"), QStringLiteral("type") }, elementPlace)
                || !need(element, QStringLiteral("path"), QJsonValue::String, elementPlace)
                || !need(element, QStringLiteral("type"), QJsonValue::String, elementPlace))
                return false;
            const VariableType elementType
                = SimValueCodec::typeByName(element.value(QStringLiteral("type")).toString());
            if (elementType == NOTYPE_VAR)
                return fail(Place(elementPlace, QStringLiteral("type")),
                    QStringLiteral("unknown value type (known: %1)")
                        .arg(SimValueCodec::typeNames().join(QStringLiteral(", "))));
            elements.append(qMakePair(element.value(QStringLiteral("path")).toString(), elementType));
        }
        builder.addType(type.value(QStringLiteral("name")).toString(), elements, rootType);
        if (!check(builder, here))
            return false;
    }
    return true;
}

// Adds each data point before its elements, because readElement() looks them up in the builder's
// draft.
bool Reader::readDps(const QJsonValue& value, SimProjectBuilder& builder)
{
    const Place place(QStringLiteral("dps"));
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return fail(place, QStringLiteral("expected an array"));
    const QJsonArray dps = value.toArray();
    static const QStringList keys = { QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("system"),
        QStringLiteral("number"), QStringLiteral("elements") };
    for (int i = 0; i < dps.size(); ++i) {
        const Place here(place, i);
        if (!dps.at(i).isObject())
            return fail(here, QStringLiteral("expected an object"));
        const QJsonObject dp = dps.at(i).toObject();
        if (!onlyKeys(dp, keys, here) || !need(dp, QStringLiteral("name"), QJsonValue::String, here)
            || !need(dp, QStringLiteral("type"), QJsonValue::String, here)
            || !optional(dp, QStringLiteral("system"), QJsonValue::String, here)
            || !optional(dp, QStringLiteral("number"), QJsonValue::Double, here)
            || !optional(dp, QStringLiteral("elements"), QJsonValue::Object, here))
            return false;
        const double number = dp.value(QStringLiteral("number")).toDouble(0);
        // The range is tested before the cast, so the number fits a qint64 when it is converted;
        // int would be too small for the upper limit. A fraction such as 2.5 becomes 2 and fails
        // the comparison. 0, which is also the value for a missing key, makes addDp() take the
        // next free number.
        if (number < 0 || number > 4294967295.0 || number != double(qint64(number)))
            return fail(Place(here, QStringLiteral("number")), QStringLiteral("expected a whole number from 1"));
        const QString name = dp.value(QStringLiteral("name")).toString();
        const QString system = dp.value(QStringLiteral("system")).toString();
        builder.addDp(name, dp.value(QStringLiteral("type")).toString(), system, DpIdType(number));
        if (!check(builder, here))
            return false;
        const QJsonObject elements = dp.value(QStringLiteral("elements")).toObject();
        const Place elementsPlace(here, QStringLiteral("elements"));
        for (auto it = elements.constBegin(); it != elements.constEnd(); ++it) {
            const Place elementPlace(elementsPlace, it.key());
            if (!it.value().isObject())
                return fail(elementPlace, QStringLiteral("expected an object"));
            const QString path = it.key() == QLatin1String(".") ? QString() : it.key();
            // Builds the name the builder expects. With system "Sys1" and data point "pump1", the
            // key "state" gives "Sys1:pump1.state", ".state" gives the same, and "." gives
            // "Sys1:pump1." for the root element. Without a system the part up to the colon is
            // left out.
            const QString element = (system.isEmpty() ? QString() : system + QLatin1Char(':')) + name + QLatin1Char('.')
                + (path.startsWith(QLatin1Char('.')) ? path.mid(1) : path);
            if (!readElement(it.value().toObject(), element, elementPlace, builder))
                return false;
        }
    }
    return true;
}

// Applies the settings of one element; `element` is its full name as built in readDps(). The same
// string goes to each builder call, which lets the builder reuse the id it resolved last.
bool Reader::readElement(
    const QJsonObject& object, const QString& element, const Place& place, SimProjectBuilder& builder)
{
    static const QStringList keys = { QStringLiteral("value"), QStringLiteral("comment"), QStringLiteral("alias"),
        QStringLiteral("format"), QStringLiteral("unit"), QStringLiteral("alert") };
    if (!onlyKeys(object, keys, place) || !optional(object, QStringLiteral("alias"), QJsonValue::String, place)
        || !optional(object, QStringLiteral("format"), QJsonValue::String, place)
        || !optional(object, QStringLiteral("unit"), QJsonValue::String, place))
        return false;
    // A reference to the builder's live project, so it includes the data point added just before.
    const SimProject& project = builder.draft();
    DpIdentifier id;
    if (!project.resolve(element, id))
        return fail(place, QStringLiteral("the type has no such element"));
    if (object.contains(QStringLiteral("value"))) {
        const QJsonValue value = object.value(QStringLiteral("value"));
        const Place here(place, QStringLiteral("value"));
        // An id with element 0 means the data point itself; the type keeps its value under
        // RootElement, so the lookup has to translate it.
        const SimDpType::Element* typeElement = project.typeElement(
            DpIdentifier(id.getSystem(), id.getDp(), id.getEl() == 0 ? DpIdentifier::RootElement : id.getEl()));
        // Elements that merely group others have no value type, and neither has a root whose type
        // gives no "rootType".
        if (!typeElement || typeElement->valueType == NOTYPE_VAR)
            return fail(here, QStringLiteral("the element holds no value"));
        Variable* converted = nullptr;
        // Language texts need the project's language list and the shared texts, so they go through
        // readLangText() rather than the general conversion.
        if (typeElement->valueType == LANGTEXT_VAR) {
            LangText text;
            if (!readLangText(value, here, text))
                return false;
            converted = new LangTextVar(text);
        } else {
            QString error;
            converted = SimValueCodec::fromVariant(typeElement->valueType, value.toVariant(), error);
            // A null result means the conversion failed and `error` says why; the element's type
            // is added because the file gives it elsewhere, under "types".
            if (!converted)
                return fail(here,
                    QStringLiteral("%1 (element type %2)").arg(error, SimValueCodec::typeName(typeElement->valueType)));
        }
        // The builder takes `converted` over. No return lies between its creation and this call,
        // apart from the one for null, so it cannot leak on the way.
        builder.setVariable(element, converted);
    }
    if (object.contains(QStringLiteral("comment"))) {
        LangText comment;
        if (!readLangText(object.value(QStringLiteral("comment")), Place(place, QStringLiteral("comment")), comment))
            return false;
        builder.setComment(element, comment);
    }
    if (object.contains(QStringLiteral("alias")))
        builder.setAlias(element, object.value(QStringLiteral("alias")).toString());
    if (object.contains(QStringLiteral("format")))
        builder.setFormat(element, object.value(QStringLiteral("format")).toString());
    if (object.contains(QStringLiteral("unit")))
        builder.setUnit(element, object.value(QStringLiteral("unit")).toString());
    if (object.contains(QStringLiteral("alert"))) {
        SimElementAlertConfig config;
        if (!readAlert(object.value(QStringLiteral("alert")), Place(place, QStringLiteral("alert")), config))
            return false;
        builder.setAlertConfig(element, config);
    }
    // Covers all setters above: the first one that fails keeps its error and the rest do nothing.
    // The error names the element, not the single key.
    return check(builder, place);
}

// The texts of an alert range: "fontStyle", "panel", then a colour pair per state ("cameUnackColor",
// "cameUnackForeColor", "cameAckColor", ...), in the order the error for an unknown key names them.
struct RangeKeys
{
    RangeKeys()
    {
        // These two must stay first, with the colour pairs after them: readAlert() takes the texts
        // by position.
        texts = QStringList { QStringLiteral("fontStyle"), QStringLiteral("panel") };
        // Same order as the `states` pointers in readAlert(); change both together. The resulting
        // positions are 2 and 3 for cameUnack, 4 and 5 for cameAck, 6 and 7 for wentUnack, 8 and 9
        // for wentAck.
        const QString states[] = { QStringLiteral("cameUnack"), QStringLiteral("cameAck"), QStringLiteral("wentUnack"),
            QStringLiteral("wentAck") };
        for (const QString& state : states)
            texts << state + QStringLiteral("Color") << state + QStringLiteral("ForeColor");
        numbers << QStringLiteral("detail") << QStringLiteral("prior") << QStringLiteral("ackType")
                << QStringLiteral("dest");
        flags << QStringLiteral("ackable") << QStringLiteral("ackOblig") << QStringLiteral("sum");
        // The list for onlyKeys(), so a key must not occur in two of its parts.
        all = texts + numbers + flags
            + QStringList { QStringLiteral("text"), QStringLiteral("abbr"), QStringLiteral("panelParams") };
    }

    QStringList texts;
    QStringList numbers;
    QStringList flags;
    QStringList all;
};

// Appends to `config.ranges`, so the caller passes an empty config. On failure it may hold the
// ranges read so far, and the caller drops it.
bool Reader::readAlert(const QJsonValue& value, const Place& place, SimElementAlertConfig& config)
{
    if (!value.isObject())
        return fail(place, QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    static const QStringList keys = { QStringLiteral("ranges") };
    if (!onlyKeys(object, keys, place) || !need(object, QStringLiteral("ranges"), QJsonValue::Array, place))
        return false;
    // Built once and shared by all alerts, as putting the key names together for each range would
    // be repeated work.
    static const RangeKeys rangeKeys;
    const QJsonArray ranges = object.value(QStringLiteral("ranges")).toArray();
    const Place rangesPlace(place, QStringLiteral("ranges"));
    config.ranges.reserve(ranges.size());
    for (int i = 0; i < ranges.size(); ++i) {
        const Place here(rangesPlace, i);
        if (!ranges.at(i).isObject())
            return fail(here, QStringLiteral("expected an object"));
        const QJsonObject range = ranges.at(i).toObject();
        SimElementAlertConfig::Range entry;
        if (!onlyKeys(range, rangeKeys.all, here))
            return false;
        // All types are checked before anything is stored, so the conversions below meet their
        // defaults for missing keys alone.
        for (const QString& key : rangeKeys.texts) {
            if (!optional(range, key, QJsonValue::String, here))
                return false;
        }
        for (const QString& key : rangeKeys.numbers) {
            if (!optional(range, key, QJsonValue::Double, here))
                return false;
            const double number = range.value(key).toDouble(0);
            if (number != double(int(number)))
                return fail(Place(here, key), QStringLiteral("expected a whole number"));
        }
        for (const QString& key : rangeKeys.flags) {
            if (!optional(range, key, QJsonValue::Bool, here))
                return false;
        }
        if (!optional(range, QStringLiteral("panelParams"), QJsonValue::Array, here))
            return false;
        // Without a "detail" the ranges are numbered from 1 in file order: the first gets 1, the
        // third 3.
        entry.detail = range.value(QStringLiteral("detail")).toInt(i + 1);
        entry.prior = range.value(QStringLiteral("prior")).toInt(0);
        entry.ackType = range.value(QStringLiteral("ackType")).toInt(0);
        entry.dest = range.value(QStringLiteral("dest")).toInt(0);
        // The one flag that is on when the key is missing.
        entry.ackable = range.value(QStringLiteral("ackable")).toBool(true);
        entry.ackOblig = range.value(QStringLiteral("ackOblig")).toBool(false);
        entry.sum = range.value(QStringLiteral("sum")).toBool(false);
        entry.fontStyle = shared(range.value(rangeKeys.texts.at(0)).toString());
        entry.panel = shared(range.value(rangeKeys.texts.at(1)).toString());
        // Points into `entry` itself, so the colours must be stored before `entry` is copied into
        // the config.
        SimElementAlertConfig::StateColors* const states[]
            = { &entry.cameUnack, &entry.cameAck, &entry.wentUnack, &entry.wentAck };
        for (int s = 0; s < 4; ++s) {
            // For s = 2 this reads positions 6 and 7, "wentUnackColor" and "wentUnackForeColor".
            states[s]->color = shared(range.value(rangeKeys.texts.at(2 + 2 * s)).toString());
            states[s]->foreColor = shared(range.value(rangeKeys.texts.at(3 + 2 * s)).toString());
        }
        const QJsonArray params = range.value(QStringLiteral("panelParams")).toArray();
        const Place paramsPlace(here, QStringLiteral("panelParams"));
        for (int p = 0; p < params.size(); ++p) {
            if (!params.at(p).isString())
                return fail(Place(paramsPlace, p), QStringLiteral("expected a text"));
            entry.panelParams.append(params.at(p).toString());
        }
        // The contains() test is needed because readLangText() treats an undefined value as an
        // error, while "text" and "abbr" are optional.
        if (range.contains(QStringLiteral("text"))
            && !readLangText(range.value(QStringLiteral("text")), Place(here, QStringLiteral("text")), entry.text))
            return false;
        if (range.contains(QStringLiteral("abbr"))
            && !readLangText(range.value(QStringLiteral("abbr")), Place(here, QStringLiteral("abbr")), entry.abbr))
            return false;
        config.ranges.append(entry);
    }
    return true;
}

// Reads library name, then function name, then the definition, and registers one handler per
// function that answers with fixed results from the file.
bool Reader::readCtrlLibraries(const QJsonValue& value, SimProjectBuilder& builder)
{
    const Place place(QStringLiteral("ctrlLibraries"));
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return fail(place, QStringLiteral("expected an object of libraries"));
    const QJsonObject libraries = value.toObject();
    for (auto library = libraries.constBegin(); library != libraries.constEnd(); ++library) {
        const Place libraryPlace(place, library.key());
        if (!library.value().isObject())
            return fail(libraryPlace, QStringLiteral("expected an object of functions"));
        const QJsonObject functions = library.value().toObject();
        for (auto function = functions.constBegin(); function != functions.constEnd(); ++function) {
            const Place here(libraryPlace, function.key());
            if (!function.value().isObject())
                return fail(here, QStringLiteral("expected an object"));
            const QJsonObject definition = function.value().toObject();
            if (!onlyKeys(definition,
                    { QStringLiteral("result"), QStringLiteral("byFirstArgument"), QStringLiteral("delayMs") }, here)
                || !optional(definition, QStringLiteral("byFirstArgument"), QJsonValue::Object, here)
                || !optional(definition, QStringLiteral("delayMs"), QJsonValue::Double, here))
                return false;
            // Results are checked now so that a call cannot fail later.
            QMap<QString, QJsonValue> results;
            const QJsonObject byArgument = definition.value(QStringLiteral("byFirstArgument")).toObject();
            for (auto it = byArgument.constBegin(); it != byArgument.constEnd(); ++it)
                results.insert(it.key(), it.value());
            for (auto it = results.constBegin(); it != results.constEnd(); ++it) {
                QString error;
                // A trial conversion; the value is freed at the end of the scope. Failure is
                // judged by the error text and not by the pointer.
                std::unique_ptr<Variable> probe(SimValueCodec::fromJson(it.value(), error));
                if (!error.isEmpty())
                    return fail(Place(Place(here, QStringLiteral("byFirstArgument")), it.key()), error);
            }
            // The answer for first arguments that "byFirstArgument" does not list. The key may be
            // missing, in which case the undefined value goes through the same trial conversion.
            const QJsonValue fallback = definition.value(QStringLiteral("result"));
            QString error;
            std::unique_ptr<Variable> probe(SimValueCodec::fromJson(fallback, error));
            if (!error.isEmpty())
                return fail(Place(here, QStringLiteral("result")), error);
            // A number that is not whole gives the default 0, no delay.
            const int delay = definition.value(QStringLiteral("delayMs")).toInt(0);
            if (delay < 0)
                return fail(Place(here, QStringLiteral("delayMs")), QStringLiteral("expected 0 or more"));
            // The handler runs long after this method has returned, so it captures its own copies
            // of the results.
            builder.addCtrlFunction(
                library.key(), function.key(),
                [results, fallback](const RecVar& args) -> Variable* {
                    // The text of the first argument selects the result: with "byFirstArgument"
                    // holding "a" and "b", the text "b" gets the second entry and "c" gets
                    // `result`. Further arguments play no part.
                    const Variable* first = args.getAt(0);
                    const QString key = first ? QString::fromLatin1(first->toText().c_str()) : QString();
                    QString error;
                    // Converts afresh on each call, so each caller gets a Variable of its own. The
                    // error can be ignored, as the same values passed the trial conversion at load
                    // time.
                    return SimValueCodec::fromJson(results.value(key, fallback), error);
                },
                delay);
            if (!check(builder, here))
                return false;
        }
    }
    return true;
}

// With the base directory "/prj", "images" becomes "/prj/images" and "/data" stays as it is.
// Whether the directory exists is not checked.
QString Reader::path(const QString& value) const
{
    return QDir::isAbsolutePath(value) ? value : QDir(m_baseDir).filePath(value);
}

// Parses; false with the error for a text that is no JSON object.
bool parseRoot(const QByteArray& json, QJsonObject& root, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A null document means the text could not be parsed; the offset counts bytes from its start.
    if (document.isNull()) {
        error = QStringLiteral("offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return false;
    }
    // Valid JSON with an array at the top ends here.
    if (!document.isObject()) {
        error = QStringLiteral("<root>: expected an object");
        return false;
    }
    root = document.object();
    return true;
}

// Builds; the section readers of unknown keys read (but do not apply) when `readers` is set.
bool load(const QJsonObject& root, const QString& baseDir, SimProject& project, QString& error,
    QList<SimSectionReader*>* readers)
{
    SimProjectBuilder builder;
    Reader reader(baseDir);
    // A failure here comes before `project` is written and before a section reader is called.
    if (!reader.read(root, builder, error))
        return false;
    // Done before the sections are read, because they are given the finished project.
    project = builder.takeProject();
    for (const QString& key : reader.unknownKeys()) {
        SimSectionReader* section = sectionReaders().value(key);
        // Two cases: a key without a registered reader is an error in both modes, while a
        // registered key with no `readers` list is passed over with its content unread.
        if (!section || !readers) {
            if (!section) {
                error = QStringLiteral("%1: unknown key").arg(key);
                if (readers) {
                    // Sections that were read before this key hold data for a project that will
                    // not be installed. The list is cleared so that the caller has nothing left to
                    // apply.
                    for (SimSectionReader* done : *readers)
                        done->discard();
                    readers->clear();
                }
                return false;
            }
            continue;
        }
        if (!section->read(root.value(key), key, project, error)) {
            // The failing section is not in the list yet, so it is discarded on its own. If the
            // second of three sections fails, the second and then the first are discarded, and the
            // third is never asked.
            section->discard();
            for (SimSectionReader* done : *readers)
                done->discard();
            readers->clear();
            return false;
        }
        // Listed only after a successful read; the order here is the order of the apply() calls.
        readers->append(section);
    }
    return true;
}

} // namespace

// Adds the file path in front of errors, as in "p.json: dps[2].type: missing". Relative
// directories in the project count from the directory of the file, not from the working directory.
bool SimProjectLoader::loadFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (!loadJson(file.readAll(), QFileInfo(path).absolutePath(), error)) {
        error = QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    return true;
}

// Parses the bytes, then continues with the overload for objects; `error` comes from whichever
// step failed first.
bool SimProjectLoader::loadJson(const QByteArray& json, const QString& baseDir, QString& error)
{
    QJsonObject root;
    return parseRoot(json, root, error) && loadJson(root, baseDir, error);
}

// The step the other load methods end in. Everything that can report an error happens in load(),
// before the runtime is touched.
bool SimProjectLoader::loadJson(const QJsonObject& root, const QString& baseDir, QString& error)
{
    SimProject project;
    QList<SimSectionReader*> readers;
    if (!load(root, baseDir, project, error, &readers))
        return false;
    // Install first, then apply, so that the sections find the new project in the runtime. apply()
    // reports no failure here, which means a section has to find its errors in read().
    SimRuntime::instance().installProject(std::move(project));
    for (SimSectionReader* reader : readers)
        reader->apply();
    return true;
}

// Builds without side effects on the runtime. The null list makes load() accept registered section
// keys without looking at their content. Use `project` only when this returns true, as an unknown
// key is found after it has been filled.
bool SimProjectLoader::parse(const QByteArray& json, const QString& baseDir, SimProject& project, QString& error)
{
    QJsonObject root;
    return parseRoot(json, root, error) && load(root, baseDir, project, error, nullptr);
}

// The reader must stay alive until it is unregistered. A second reader for the same key replaces
// the first, and null is ignored. Keys that Reader::read() handles itself, such as "dps", never
// reach the registry.
void SimProjectLoader::registerSectionReader(const QString& key, SimSectionReader* reader)
{
    if (reader)
        sectionReaders().insert(key, reader);
}

// Does not delete the reader. From then on a project with this key fails as having an unknown key;
// an unregistered key is ignored.
void SimProjectLoader::unregisterSectionReader(const QString& key)
{
    sectionReaders().remove(key);
}
