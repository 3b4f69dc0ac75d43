#pragma once

#include "QueryCriteriaData.h"
#include "ValueFilter.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

template <class T> class QueryValueFilterChain;

// The protected members of a criteria collection T (a criteria builder or a converter) that the code written once for
// both query kinds uses, reached as every class derived from T reaches them (the plug-ins' converters are such
// classes): through pointers to members named in this derived class. So the installed classes need not befriend that
// code. Never made; an accessor of a converter's member is instantiated only where it is used.
template <class T> struct CriteriaAccess : T
{
    using Result = QueryCriteriaData::ConversionResult;
    // A converter's conversion of one filter: its protected processValueFilter or the conversion of one kind.
    using Conversion = Result (T::*)(const QSharedPointer<ValueFilter>&, bool, QStringList&);

    static QStringList& includeCriteria(T& data) { return data.*&CriteriaAccess::m_includeCriteria; }
    static QMap<QString, QVariant>& bindParams(T& data) { return data.*&CriteriaAccess::m_bindParams; }

    // borrowResultFrom, both forms.
    static void takeResultOf(T& data, const QueryCriteriaData* other)
    {
        using Borrow = void (QueryCriteriaData::*)(const QueryCriteriaData*);
        (data.*static_cast<Borrow>(&CriteriaAccess::borrowResultFrom))(other);
    }

    static void takeResultOf(T& data, const QueryCriteriaData* other, bool include)
    {
        using Borrow = void (QueryCriteriaData::*)(const QueryCriteriaData*, bool);
        (data.*static_cast<Borrow>(&CriteriaAccess::borrowResultFrom))(other, include);
    }

    // The chain of the conversion running now, null outside one.
    static const QueryValueFilterChain<T>* chainOf(const T& converter) { return converter.*&CriteriaAccess::m_chain; }

    // The converter's protected processValueFilter, which the plug-ins' converters override.
    static Conversion anyKind() { return static_cast<Conversion>(&CriteriaAccess::processValueFilter); }

    // The converter's own conversion of a filter kind by its JSON type name; null for the kinds it passes on.
    static Conversion ofKind(const QString& type)
    {
        if (type == ValueFilterDate::jsonTypeName()) {
            return &CriteriaAccess::processValueFilterDate;
        }
        if (type == ValueFilterStringPattern::jsonTypeName()) {
            return &CriteriaAccess::processValueFilterStringPattern;
        }
        if (type == ValueFilterNumbers::jsonTypeName()) {
            return &CriteriaAccess::processValueFilterNumbers;
        }
        if (type == ValueFilterFixedMulti::jsonTypeName()) {
            return &CriteriaAccess::processValueFilterFixedMulti;
        }
        if (type == ValueFilterSingleValue::jsonTypeName()) {
            return &CriteriaAccess::processValueFilterSingleValue;
        }
        return nullptr;
    }

    // The converter's findFilterField, addNewFilterField, getSingleValue and processValueFilterSingleValueAckState.
    static QString fieldOf(T& converter, const QString& propertyId)
    {
        return (converter.*&CriteriaAccess::findFilterField)(propertyId);
    }

    static QString newFieldOf(T& converter, const QString& propertyId)
    {
        return (converter.*&CriteriaAccess::addNewFilterField)(propertyId);
    }

    static QVariant valueOf(const T& converter, const ValueFilterSingleValue& filter)
    {
        return (converter.*&CriteriaAccess::getSingleValue)(filter);
    }

    static Result ackStateOf(
        T& converter, const ValueFilterSingleValue& filter, const QString& field, QStringList& warnings)
    {
        return (converter.*&CriteriaAccess::processValueFilterSingleValueAckState)(filter, field, warnings);
    }
};
