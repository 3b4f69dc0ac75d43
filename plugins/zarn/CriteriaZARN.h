#pragma once

#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "PropertyIdZARN.h"
#include "QueryCriteriaData.h"
#include "ValueFilter.h"
#include "ValueFilterSingleValue.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

// How the ZARN converters turn a filter into criteria, the same for both archive kinds. Each converter
// (OracleValueFilterZARN or ValarchValueFilterZARN) writes the fragments in its query's language through
// FragmentsZARN<Converter>:
//   ConversionResult appendTypeCondition(self, dpTypes)  the data point types, in key order; none: no alarm passes
//   QString scopeCondition(field, scope)                 the priorities of a scope (Local, Global, LocalGlobal)
//
// Threads: the thread that prepares the query.
// The fragments of one query kind; specialised next to each converter.
template <class Converter> struct FragmentsZARN;

template <class Converter> class CriteriaZARN
{
public:
    using Result = QueryCriteriaData::ConversionResult;
    using Fragments = FragmentsZARN<Converter>;
    enum Scope { Local, Global, LocalGlobal };

    static Result process(Converter& self, const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
    {
        const QString id = filter->getValueId();
        if (id == PropertyIdZARN::DeviceType) {
            return self.processValueFilterDeviceType(filter, warnings);
        }
        if (id == PropertyIdZARN::Scope) {
            return self.processValueFilterScope(filter, warnings);
        }
        if (id == PropertyIdZARN::Alias || id == PropertyIdZARN::DeviceDescription || id == PropertyIdZARN::OnlineValue
            || id == PropertyIdZARN::CameTime) {
            return QueryCriteriaData::Skipped;
        }
        return QueryCriteriaData::NotHandled;
    }

    // The data point types whose device type the filter accepts; types without a device type never count.
    static Result deviceType(
        Converter& self, const QSharedPointer<ValueFilter>& filter, const QMap<QString, QString>& deviceTypes)
    {
        QStringList dpTypes;
        for (auto entry = deviceTypes.constBegin(); entry != deviceTypes.constEnd(); ++entry) {
            if (!entry.value().isEmpty() && filter->isValueMatch(QVariant(entry.value()))) {
                dpTypes.append(entry.key());
            }
        }
        return Fragments::appendTypeCondition(self, dpTypes);
    }

    static Result scope(Converter& self, const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
    {
        if (filter->getJsonTypeName() != ValueFilterSingleValue::jsonTypeName()) {
            return QueryCriteriaData::Skipped;
        }
        return self.processValueFilterScopeSingleValue(filter, warnings);
    }

    // The inverse of the scope that the property source derives from the priority.
    static Result scopeValue(Converter& self, const QSharedPointer<ValueFilter>& filter)
    {
        const auto* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
        if (!single) {
            MSG_WARNING(&self) << "Cast to ValueFilterSingleValue returned NULL for filter of type "
                               << filter->getJsonTypeName();
            return QueryCriteriaData::Skipped;
        }
        const QString field = self.findFilterField(PropertyId::Priority);
        if (field.isEmpty()) {
            return QueryCriteriaData::Skipped;
        }
        const QString value = single->getFilterValue().toString();
        Scope scope = Local;
        if (value == QLatin1String("Local")) {
            scope = Local;
        } else if (value == QLatin1String("Global")) {
            scope = Global;
        } else if (value == QLatin1String("Local-Global")) {
            scope = LocalGlobal;
        } else {
            MSG_WARNING(&self) << "unexpected selection for scope: " << value;
            return QueryCriteriaData::Skipped;
        }
        self.m_includeCriteria.append(Fragments::scopeCondition(field, scope));
        return QueryCriteriaData::Converted;
    }
};
