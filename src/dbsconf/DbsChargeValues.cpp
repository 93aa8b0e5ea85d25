// The ICTS, IRND and IPOL column values.
#include "dbsconf/DbsChargeValues.h"

#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsSchemaTests.h"
#include "dbsconf/DbsTariffValues.h"
#include "dbsconf/DbsValueItem.h"
#include "dbsconf/DialPrefixList.h"

#include <QLocale>
#include <cmath>

namespace qor {

namespace {

using Setup = DbsColumnValues::Setup;
using PickList = DbsColumnValues::PickList;

} // namespace

bool DbsChargeValues::apply(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                            std::optional<PickList> &list)
{
    if (column.startsWith(QStringLiteral("ICTS_")))
        return settingColumn(values, column, pickMode, setup, list);
    if (column.startsWith(QStringLiteral("IRND_")))
        return roundingColumn(values, column, pickMode, setup, list);
    if (column.startsWith(QStringLiteral("IPOL_")))
        return poolColumn(values, column, pickMode, setup, list);
    return false;
}

bool DbsChargeValues::settingColumn(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                                    std::optional<PickList> &list)
{
    static const QStringList named = {
        QStringLiteral("ICTS_ICTT_ID"),    QStringLiteral("ICTS_EXT_TYPE"),  QStringLiteral("ICTS_VIP"),
        QStringLiteral("ICTS_CAS_TYPE"),   QStringLiteral("ICTS_CAS_PRFX"),  QStringLiteral("ICTS_CAS_DIAL"),
        QStringLiteral("ICTS_CAS_TRUNK"),  QStringLiteral("ICTS_CAS_GRACE"), QStringLiteral("ICTS_CAS_TIME"),
        QStringLiteral("ICTS_PCAS_PRICE"),
    };
    if (!named.contains(column))
        return false;
    DbsConfModel &model = values.model();
    const qint64 level = model.casMode();
    const bool reduced = model.showMin();
    // What the interface's level of call accounting offers.
    if (column == QStringLiteral("ICTS_VIP")) {
        setup.button = model.vipCt();
        setup.hidden = reduced && !model.vipCt();
    } else if (column == QStringLiteral("ICTS_CAS_TYPE") || column == QStringLiteral("ICTS_CAS_PRFX")) {
        setup.button = level >= 1;
        setup.hidden = reduced && level < 1;
    } else if (column == QStringLiteral("ICTS_CAS_TIME")) {
        setup.button = true;
        setup.hidden = reduced && level != 2;
    } else if (column == QStringLiteral("ICTS_PCAS_PRICE")) {
        setup.hidden = reduced && level != 1;
    } else {
        setup.button = true;
        setup.hidden = reduced && level == 0 && column.startsWith(QStringLiteral("ICTS_CAS_"));
    }
    setup.locked = column == QStringLiteral("ICTS_ICTT_ID");
    if (!pickMode || !setup.button)
        return true;
    PickList pick;
    QStringList &items = pick.items;
    const QString casType = values.cell(QStringLiteral("ICTS_CAS_TYPE"));
    const bool noCas = DbsColumnValues::NumberOr(casType, 0) == 0;
    const QString current = values.cell(column);
    if (column == QStringLiteral("ICTS_ICTT_ID")) {
        if (DbsColumnValues::NumberOr(casType, 0) > 0 && level == 1) {
            items << QStringLiteral("Inactive (no relation to ICTT) = \"\"")
                  << QStringLiteral("Use ICTS_PCAS_PRICE = -1");
        } else if (!DbsTariffValues::tariffGroupItems(values, items)) {
            return true; // no tariff group: nothing to relate to
        }
    } else if (column == QStringLiteral("ICTS_EXT_TYPE")) {
        items << QStringLiteral("Default ExtType = \"\"") << QStringLiteral("ExtType = \"H\"");
        for (const QString &type : values.extensionTypes(false))
            items.append(QStringLiteral("ExtType = ") + DbsColumnValues::Quoted(type));
    } else if (column == QStringLiteral("ICTS_VIP")) {
        items.append(QStringLiteral("Default Vip = \"\""));
        for (int vip = 0; vip <= 9; ++vip)
            items.append(QStringLiteral("Vip = ") + QString::number(vip));
    } else if (column == QStringLiteral("ICTS_CAS_TYPE")) {
        items << QStringLiteral("Don't calculate with CAS --> CasType = 0")
              << QStringLiteral("Use CAS if TotalAmount=0 --> CasType = 1")
              << QStringLiteral("Use CAS if Units=0 --> CasType = 2")
              << QStringLiteral("Use CAS if TotalAmount=0 AND Units=0 --> CasType = 3")
              << QStringLiteral("Use always CAS --> CasType = 4");
    } else if (column == QStringLiteral("ICTS_CAS_PRFX")) {
        // The leading parts of the dialled prefix, never all of it.
        items.append(QStringLiteral("PBX has no dial prefix = \"\""));
        const QString dial = values.cell(QStringLiteral("ICTS_CAS_DIAL"));
        for (qsizetype i = 1; i <= dial.size(); ++i) {
            items.append(QStringLiteral("PBX dial prefix = ") + DbsColumnValues::Quoted(dial.left(i)));
            if (i >= dial.size() - 1)
                break;
        }
    } else if (column == QStringLiteral("ICTS_CAS_DIAL")) {
        // The type as the whole number it is: any type but 0 lists the
        // prefixes, however wide.
        items = DialPrefixItems(DbsColumnValues::NumberOr(casType, 0), values.cell(QStringLiteral("ICTS_CAS_PRFX")));
    } else if (column == QStringLiteral("ICTS_CAS_TRUNK")) {
        if (noCas) {
            items.append(QStringLiteral("Don't use CAS = \"\""));
        } else {
            const QString trunk = QStringLiteral("Trunk(PostRoute attr.) info = ");
            items.append(QStringLiteral("Don't use Trunk(PostRoute attr.) info = \"\""));
            for (int t = 0; t <= 3; ++t)
                items.append(trunk + DbsColumnValues::Quoted(QString::number(t)));
            const qsizetype before = items.size();
            if (!current.isEmpty())
                DbsColumnValues::AddItemIfMissing(items, trunk + DbsColumnValues::Quoted(current));
            if (items.size() == before)
                items.append(QStringLiteral("Add a free Trunk(PostRoute attr.) definition = \"...\""));
        }
    } else if (column == QStringLiteral("ICTS_CAS_GRACE")) {
        if (noCas) {
            items.append(QStringLiteral("Don't use CAS = \"\""));
        } else {
            items.append(QStringLiteral("Don't use GraceTime = \"\""));
            for (int s : {5, 10, 30, 60})
                items.append(QStringLiteral("GraceTime in sec. = ") + QString::number(s));
            for (int s : {-5, -10, -30, -60})
                items.append(QStringLiteral("GraceTime(reduce) in sec. = ") + QString::number(s));
        }
        if (!current.isEmpty())
            DbsColumnValues::AddItemIfMissing(items, (DbsColumnValues::NumberOr(current, 0) < 0
                                                          ? QStringLiteral("GraceTime(reduce) in sec. = ")
                                                          : QStringLiteral("GraceTime in sec. = "))
                                                         + current);
    } else if (column == QStringLiteral("ICTS_CAS_TIME")) {
        if (noCas) {
            items.append(QStringLiteral("Don't use CAS = \"\""));
        } else {
            for (int s : {60, 30, 10, 5})
                items.append(QStringLiteral("Seconds per Unit = ") + QString::number(s));
        }
        if (!current.isEmpty())
            DbsColumnValues::AddItemIfMissing(items, QStringLiteral("Seconds per Unit = ") + current);
    }
    list = pick;
    return true;
}

bool DbsChargeValues::roundingColumn(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                                     std::optional<PickList> &list)
{
    static const QStringList named = {QStringLiteral("IRND_POST_TYPE"), QStringLiteral("IRND_EXT_TYPE"),
                                      QStringLiteral("IRND_DIGITS"), QStringLiteral("IRND_PRECISION")};
    if (!named.contains(column))
        return false;
    DbsConfModel &model = values.model();
    setup.button = true;
    PickList pick;
    QStringList &items = pick.items;
    if (column == QStringLiteral("IRND_POST_TYPE")) {
        // Offered only to an interface whose postings carry a PostType.
        if (DbsSchemaTests(model.xmlIn(), model.xmlOut()).posts("PostType")) {
            items << QStringLiteral("No selection by PostType = \"\"")
                  << QStringLiteral("Round on PostType=TotalAmount = \"C\"")
                  << QStringLiteral("Round on PostType=MeterPulse = \"T\"");
        } else {
            items.append(QStringLiteral("No selectable feature = \"\""));
            setup.hidden = model.showMin();
        }
        if (pickMode)
            list = pick;
        return true;
    }
    if (!pickMode)
        return true;
    if (column == QStringLiteral("IRND_EXT_TYPE")) {
        items << QStringLiteral("Default ExtType = \"\"") << QStringLiteral("ExtType = \"H\"");
        for (const QString &type : values.extensionTypes(false))
            items.append(QStringLiteral("ExtType = ") + DbsColumnValues::Quoted(type));
    } else if (column == QStringLiteral("IRND_DIGITS")) {
        items << QStringLiteral("Rounding based on 1 cent = 0") << QStringLiteral("Rounding based on 10 cents = 1")
              << QStringLiteral("Rounding based on 100 cents = 2")
              << QStringLiteral("Rounding based on 1000 cents = 3");
    } else {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        const auto digits = DbsValueItem::number(values.cell(QStringLiteral("IRND_DIGITS")));
        static const struct
        {
            double factor;
            const char *value;
        } factors[] = {{1, "1"}, {1.5, "1.5"}, {2, "2"}, {2.5, "2.5"}, {5, "5"}};
        for (const auto &f : factors) {
            const QString shown = digits ? locale.toString(f.factor * std::pow(10.0, *digits), 'g', 15)
                                         : QStringLiteral("on 10^IRND_DIGITS*") + locale.toString(f.factor, 'g', 15);
            items.append(QStringLiteral("Rounding threshold ") + shown + QStringLiteral(" cents = ")
                         + DbsColumnValues::Quoted(QLatin1String(f.value)));
        }
    }
    list = pick;
    return true;
}

bool DbsChargeValues::poolColumn(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                                 std::optional<PickList> &list)
{
    static const QStringList named
        = {QStringLiteral("IPOL_EXT_TYPE"), QStringLiteral("IPOL_POOL_INFO"), QStringLiteral("IPOL_LONGDESC")};
    if (!named.contains(column))
        return false;
    setup.button = true;
    PickList pick;
    QStringList &items = pick.items;
    if (column == QStringLiteral("IPOL_LONGDESC")) {
        pick.picker = DbsColumnValues::Picker::Multi;
        const QString type = values.cell(QStringLiteral("IPOL_EXT_TYPE"));
        if (!type.isEmpty()) {
            const QChar base = type.front();
            const QString kind = base == u'H'   ? QStringLiteral("ExtType=House")
                                 : base == u'B' ? QStringLiteral("ExtType=Booth")
                                 : base == u'R' ? QStringLiteral("ExtType=Room")
                                                : QStringLiteral("ExtType=") + base;
            items.append(QStringLiteral("Descr = ") + DbsColumnValues::Quoted(kind + type.mid(1)));
        }
        if (!pickMode)
            return true;
        const QString pools = values.cell(QStringLiteral("IPOL_POOL_INFO"));
        if (!pools.isEmpty()) {
            // The names of the row's pools in one query, the numbers bound.
            QStringList conditions;
            QList<SqlParam> params = values.interfaceParam();
            for (const QString &element : pools.split(QLatin1Char('|'))) {
                const auto id = DbsValueItem::wholeNumber(element);
                if (!id)
                    continue;
                const QString name = QStringLiteral("Pool") + QString::number(conditions.size());
                conditions.append(QStringLiteral("POOL_ID=:") + name);
                params.append({name, Variant(*id)});
            }
            QStringList names;
            if (!conditions.isEmpty()) {
                const SqlResult rows = values.lookup(QStringLiteral("SELECT POOL_NAME FROM Y6_QOR_DID_POOLS WHERE "
                                                                    "ICFG_ID=:Icfg AND INACTIVE = 0 AND (")
                                                         + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                                                     params);
                for (const QList<Variant> &row : rows.rows)
                    names.append(row.value(0).toString());
            }
            items.append(QStringLiteral("Descr = ") + DbsColumnValues::Quoted(names.join(QLatin1Char('+'))));
        }
        list = pick;
        return true;
    }
    if (!pickMode)
        return true;
    if (column == QStringLiteral("IPOL_EXT_TYPE")) {
        for (const QString &type : values.extensionTypes(true))
            items.append(QStringLiteral("ExtType = ") + DbsColumnValues::Quoted(type));
    } else {
        pick.picker = DbsColumnValues::Picker::Multi;
        const SqlResult rows = values.lookup(QStringLiteral("SELECT POOL_ID, POOL_NAME FROM Y6_QOR_DID_POOLS WHERE "
                                                            "ICFG_ID=:Icfg AND INACTIVE = 0"),
                                             values.interfaceParam());
        for (const QList<Variant> &row : rows.rows) {
            const QString name = row.value(1).toString();
            items.append((name.isEmpty() ? QStringLiteral("PoolId") : name) + QStringLiteral(" = ")
                         + DbsColumnValues::Quoted(row.value(0).toString()));
        }
    }
    list = pick;
    return true;
}

} // namespace qor
