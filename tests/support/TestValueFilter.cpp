/*
 * Builds value filters from JSON text through the parsers of the filter classes, and lists the
 * properties usable in a value archive query. A definition that does not parse ends the test run
 * through qFatal, so callers need no error check.
 */
#include "TestValueFilter.h"

#include "TestJson.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"

#include <QJsonObject>

QSharedPointer<ValueFilter> TestValueFilter::read(const WildcardConfig& wildcards, const QString& definition)
{
    QJsonObject object = TestJson::fromText(definition).toObject();
    const QString multiKey = QStringLiteral("fixedMultiFilter");
    if (object.contains(multiKey)) {
        QSharedPointer<ValueFilter> multi = QSharedPointer<ValueFilterFixedMulti>::create(wildcards, false);
        if (!multi->parse({ "<root>", multiKey }, object.value(multiKey))) {
            qFatal("bad filter in test: %s", qPrintable(multi->getError()));
        }
        return multi;
    }
    // Taken out of the object, so the parser sees only the filter itself; when missing, it counts
    // as false.
    const bool matchCase = object.take(QStringLiteral("matchCase")).toBool();
    ValueFilterFixed wrapper(wildcards, matchCase);
    if (!wrapper.parse({ "<root>", "filter" }, QJsonObject { { "filter", object } })) {
        qFatal("bad filter in test: %s", qPrintable(wrapper.getError()));
    }
    // The wrapper ends here; only the filter it parsed is handed out.
    return wrapper.getFilter();
}

QList<AlarmProp> TestValueFilter::valarchQueryProperties()
{
    QList<AlarmProp> properties;
    for (const AlarmProp& property : AlarmProp::getAll()) {
        // Both conditions have to hold: an attribute name to query by, and no hiding for valarch.
        if (!property.getAttrName().isEmpty() && !property.isHideForValarch()) {
            properties.append(property);
        }
    }
    return properties;
}
