// The database configuration editor's default row sets: the rows a link type needs, written on request.
#include "dbsconf/DbsConfModel.h"

#include "actions/AnswerStatus.h"
#include "actions/BuiltInSchemas.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/CollectionRoutines.h"
#include "core/CryptMethods.h"
#include "core/ObjPropertyCol.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "dbsconf/DbsConfModelInternal.h"
#include "dbsconf/DbsConfSql.h"
#include "dbsconf/DbsSelectorColumns.h"
#include "dbsconf/DbsTableCheck.h"
#include "dbsconf/IdcoCloner.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "server/PmsMisc.h"
#include "server/SvrIdrfSql.h"
#include "xml/XmlConfigModule.h"

namespace qor {

using namespace dbsconfmodel;

namespace {

bool isPayTv(const QString &f)
{
    static const QStringList types
        = {QStringLiteral("CBC"),    QStringLiteral("LDG_EMO"), QStringLiteral("LDG_GVU"), QStringLiteral("GAS"),
           QStringLiteral("GSV"),    QStringLiteral("TGL_ITV"), QStringLiteral("LDG_KCI"), QStringLiteral("GAS_LMC"),
           QStringLiteral("LDG"),    QStringLiteral("TGL_LOV"), QStringLiteral("MNE"),     QStringLiteral("TGL_MDS"),
           QStringLiteral("MOV"),    QStringLiteral("OCV_NSH"), QStringLiteral("OCV"),     QStringLiteral("TGL_OTT"),
           QStringLiteral("PPV"),    QStringLiteral("TGL_OTR"), QStringLiteral("TGL_SPD"), QStringLiteral("TGL"),
           QStringLiteral("GAS_VIS")};
    return types.contains(f);
}

// View name, description and condition of the IDRF rows a type needs.
struct IdrfRow
{
    const char *view;
    const char *desc;
    const char *condition;
};

const IdrfRow A44Rows[]
    = {{"Y6_QOR_RESERVATIONSEARCH", "GuestFormattedname",
        "LASTNAME||' '||FIRSTNAME||' '||TITLE GuestFormattedname WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"}};
const IdrfRow PayTvRows[]
    = {{"Y6_QOR_RESERVATIONSEARCH", "PostListItem.GuestFormattedname",
        "LASTNAME||', '||FIRSTNAME||' '||TITLE GuestFormattedname WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"},
       {"IGST", "WelcomeDisplayFlag",
        "IGST_SWAP_NUM DefRef1 WHERE IGST.IGST_YRES_ID(+)=Y6_QOR_RESERVATIONSEARCH.RESERVATIONNUMBER AND "
        "IGST.IGST_ICFG_ID(+)=&ICFG_ID"}};
const IdrfRow Vc3Rows[]
    = {{"Y6_QOR_RESERVATIONSEARCH", "GuestFormattedname (show all MultiGuests)",
        "LASTNAME||', '||FIRSTNAME||' '||TITLE GuestFormattedname"},
       {"Y6_QOR_RESERVATIONSEARCH", "Standard FO Track2=HotelId[1]/RoomNum[7]/ResNum[8]",
        "DECODE(ROOMNUMBER,NULL,NULL,'1'|| SUBSTR(LPAD(ROOMNUMBER,7,'0'),-7,7)|| "
        "SUBSTR(LPAD(RESERVATIONNUMBER,8,'0'),-8,8)) "
        "KeyRequest_Track2"},
       {"Y6_QOR_RESERVATIONSEARCH", "VC3 Tr1=VC3-Id[10]/Res#[10]/Dep[YYMMDD]/Adu/Kid/RN[6]/VC3-Acc[2]",
        "DECODE(ROOMNUMBER,NULL,NULL,'0000000001'|| SUBSTR(LPAD(RESERVATIONNUMBER,10,'0'),-10,10)|| "
        "TO_CHAR(DEPARTUREDATE,'yymmdd')|| SUBSTR(ADULTS,-1,1)|| SUBSTR(KIDS,-1,1)|| "
        "SUBSTR(LPAD(ROOMNUMBER,6,'0'),-6,6)|| "
        "'01') KeyRequest_Track1"}};
const IdrfRow KovaTacRows[]
    = {{"Y6_QOR_RESERVATIONSEARCH", "GuestFormattedname",
        "LASTNAME GuestFormattedname WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"},
       {"Y6_QOR_RESERVATIONSEARCH", "DefRef1=GuestNumber", "GUESTNUMBER DefRef1"},
       {"Y6_QOR_PROFILESEARCH", "DefRef2=GuestZip",
        "GUEST_ZIP DefRef2 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef3=GuestCountry",
        "GUEST_COUNTRY DefRef3 Where GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef4=GuestCity",
        "GUEST_CITY DefRef4 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef5=GuestAddr1",
        "GUEST_ADDRESS1 DefRef5 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef6=GuestBirth",
        "TO_CHAR(GUEST_BIRTHDAY, 'YYMMDD') DefRef6 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_RESERVATIONSEARCH", "DefRef7=GuestTitel", "TITLE DefRef7"},
       {"Y6_QOR_PROFILESEARCH", "DefRef8=GuestPhone",
        "GUEST_PHONE DefRef8 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef9=GuestFax",
        "GUEST_FAX DefRef9 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef10=GuestEmail",
        "GUEST_EMAIL DefRef10 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"}};

// The VXCPOS point-of-sale link reads its posting-list items from these.
const IdrfRow VxcposRows[] = {
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.GuestFormattedname", "LASTNAME GuestFormattedname"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "MESSAGES||'|'||'1' PostListItem_DefRef1"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record",
     "LASTNAME||', '||FIRSTNAME||' '||TITLE PostListItem_DefRef2"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "ARRIVALDATE||' / '||DEPARTUREDATE PostListItem_DefRef3"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "PAYMETHOD PostListItem_DefRef4"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record(Discount)",
     "REPLACE(REPLACE (Y6_Fnc_Xpda_Rep_Infos(Y6_QOR_RESERVATIONSEARCH.RESERVATIONNUMBER,19,1,1), ' '), ',', ',') "
     "PostListItem_DefRef35"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "ADULTS PostListItem_DefRef36"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "KIDS PostListItem_DefRef37"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef5", "LASTNAME||', '||FIRSTNAME||' '||TITLE PostListItem_DefRef5"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef6", "ARRIVALDATE PostListItem_DefRef6"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef7", "DEPARTUREDATE PostListItem_DefRef7"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef8", "PAYMETHOD PostListItem_DefRef8"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef9", "REMARK1 PostListItem_DefRef9"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef10",
     "LASTNAME||', '||FIRSTNAME||' '||TITLE PostListItem_DefRef10"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef15", "REMARK2 PostListItem_DefRef15"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef16", "ADULTS||' / '||KIDS PostListItem_DefRef16"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef17", "GROUPNAME PostListItem_DefRef17"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef18", "RATECODE PostListItem_DefRef18"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef19", "MESSAGES PostListItem_DefRef19"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef23", "LANGUAGE PostListItem_DefRef23"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef24", "VIP PostListItem_DefRef24"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef11",
     "GUEST_ADDRESS1 PostListItem_DefRef11 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef12",
     "GUEST_ADDRESS2 PostListItem_DefRef12 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef13",
     "GUEST_ZIP||' / '||GUEST_CITY PostListItem_DefRef13 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef14",
     "GUEST_STATE PostListItem_DefRef14 WHERE Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef20",
     "GUEST_COUNTRY PostListItem_DefRef20 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef21",
     "GUEST_PHONE PostListItem_DefRef21 WHERE Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef22",
     "GUEST_EMAIL PostListItem_DefRef22 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"}};

// The answer texts of the VXCPOS link: action, request type (0 for none),
// answer status and description, the same in every language.
const struct
{
    const char *action;
    int request;
    const char *status;
    const char *desc;
} VxcposErrors[] = {{"PostAnswer", 1, "IA", "PA/IA/ReqType=PayMeth"},
                    {"PostAnswer", 1, "NF", "PA/NF/ReqType=PayMeth"},
                    {"PostAnswer", 2, "NG", "PA/NG/ReqType=Track2"},
                    {"PostAnswer", 4, "NG", "PA/NG/ReqType=RoomNum"},
                    {"PostAnswer", 8, "NG", "PA/NG/ReqType=GuestName"},
                    {"PostAnswer", 0, "FX", "PA/FX/ReqType=NULL(default)"},
                    {"PostAnswer", 0, "CO", "PA/CO/ReqType=NULL(default)"},
                    {"PostAnswer", 1025, "CO", "PA/CO/ReqType=Voucher(keep CT)"},
                    {"PostAnswer", 1025, "NG", "PA/NG/ReqType=Voucher"},
                    {"PostAnswer", 1025, "OK", "PA/OK/ReqType=Voucher"},
                    {"PostAnswer", 0, "NG", "PA/NG/ReqType=NULL(default)"},
                    {"PostAnswer", 0, "NP", "PA/NP/ReqType=NULL(default)"},
                    {"LocatorRetrieve", 0, "NM", "LP/NM/ReqType=NULL(default)"}};

// Their text definitions, one line a language in the order of the sets.
const char *const VxcposTexts[7][13]
    = {{"\"Acc. for TM=\"PaymentMethod\" not found\"", "\"Cash & CredCard disabl.\"", "\"Card unknown\"",
        "PostInformation\" Vacant/Inv\"", "PostInformation\" not found\"", "\"Posting refused\"", "\"No Credit\"",
        "\"\"", "\"Voucher='\"PostInformation\"' not found\"", "\"Balance=\"Substr(ClearText,16)",
        "\"Guest not found\"", "\"No Credit\"", "\"Locator not found\""},
       {"\"Konto fuer TM=\"PaymentMethod\" unbekannt\"", "\"Bar & KredKart n. aktiv\"", "\"Karte unbekannt\"",
        "PostInformation\" ungueltig\"", "PostInformation\" unbekannt\"", "\"Buchg. abgelehnt\"", "\"Kein Kredit\"",
        "\"\"", "\"Voucher='\"PostInformation\"' nicht gefunden\"", "\"Balance=\"Substr(ClearText,16)",
        "\"Gast unbekannt\"", "\"Kein Kredit\"", "\"Locator nicht gefunden\""},
       {"\"TM=\"PaymentMethod\" non config.\"", "\"Cash/CC disabilit.\"", "\"Carta sconosciuta\"",
        "PostInformation\" Libera/Invalida\"", "PostInformation\" non trovato\"", "\"Addebito rifiutato\"",
        "\"Credito esaurito\"", "\"\"", "\"Voucher='\"PostInformation\"' non trovato\"",
        "\"Balance=\"Substr(ClearText,16)", "\"Cliente non trovato\"", "\"Rifiutato (No Post)\"",
        "\"Locator non trovato\""},
       {"\"PI de TM=\"PaymentMethod\" no config\"", "\"Efect/Tarj. deshab\"", "\"Tarjeta desconocida\"",
        "PostInformation\" Vacia/Invalida\"", "PostInformation\" no encontrada\"", "\"Cargo rechazado\"",
        "\"No tiene Credito\"", "\"\"", "\"Voucher='\"PostInformation\"' no alojado\"",
        "\"Balance=\"Substr(ClearText,16)", "\"Cliente no alojado\"", "\"No tiene Credito\"", "\"No hay Localizador\""},
       {"\"Compte Paiement=\"PaymentMethod\" non trouve\"", "\"Especes/CC non actif\"", "\"Carte Inconnue\"",
        "PostInformation\" Libre/Invalide\"", "PostInformation\" non trouve\"", "\"Transfert refuse\"",
        "\"Pas de credit\"", "\"\"", "\"Voucher='\"PostInformation\"' non trouve\"", "\"Balance=\"Substr(ClearText,16)",
        "\"Client non trouve\"", "\"Pas de credit\"", "\"Pas de localisateur\""},
       {"\"TM=\"PaymentMethod\" Pagamento desconhe\"", "\"Pagamento desabili\"", "\"Cartao desconhecido\"",
        "PostInformation\" livre\"", "PostInformation\" desconhecido\"", "\"Debito recusado\"", "\"Sem credito\"",
        "\"\"", "\"Voucher='\"PostInformation\"' desconheci\"", "\"Balance=\"Substr(ClearText,16)",
        "\"Cliente desconheci\"", "\"Sem credito\"", "\"Localizador desconhe\""},
       {"\"PM voor TM=\"PaymentMethod\" niet gevonden\"", "\"Kontant & Creditcard uitgeschakeld\"",
        "\"Kaart onbekend\"", "PostInformation\" Vrij/Ongeldig\"", "PostInformation\" niet gevonden\"",
        "\"Boeking geweigerd\"", "\"Geen kredit\"", "\"\"", "\"Voucher='\"PostInformation\"' niet gevonden\"",
        "\"Balance=\"Substr(ClearText,16)", "\"Gast niet gevonden\"", "\"Geen kredit\"", "\"Lokatie niet gevonden\""}};

// The answer-text language of a language set.
int setLanguage(int set)
{
    static const int languages[] = {0, 2, 3, 4, 1, 5, 6};
    return set >= 1 && set <= 7 ? languages[set - 1] : 0;
}

} // namespace

QList<DbsConfModel::DefaultStatement> DbsConfModel::defaultSet(const QString &table, const QString &f, int set,
                                                               qint64 icfgId, const QString &desc, int &sets) const
{
    QList<DefaultStatement> list;
    const Variant id(icfgId);
    sets = 1;
    if (table == Root && isPayTv(f)) {
        int object = 0;
        list.append(
            {QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_FKT_LOGO, ICFG_LONGDESC, ICFG_ACTIVE, ICFG_TYPE,"
                            " ICFG_HOTEL_ID, ICFG_ZCAS_ID, ICFG_ZDCO_ID, ICFG_CMD_NA, ICFG_CMD_CHK, ICFG_CMD_WAK,"
                            " ICFG_CMD_RM, ICFG_CMD_MSG, ICFG_CMD_BIL, ICFG_ZERO_CRGE) VALUES (:IcfgId, :FktLogo,"
                            " :LongDesc, 1, 'VI', 1, 0, 0, 1, 5, 0, 1, 3, 1, 0)"),
             {{QStringLiteral("IcfgId"), id},
              {QStringLiteral("FktLogo"), Variant(NextConfFktLogo(object))},
              {QStringLiteral("LongDesc"), Variant(desc)}}});
    } else if (table == QStringLiteral("IDRV") && isPayTv(f)) {
        const Variant zeros(QString(24, QLatin1Char('0')));
        list.append(
            {QStringLiteral("INSERT INTO IDRV (IDRV_ID, IDRV_ICFG_ID, IDRV_IHST, IDRV_VM_NOTIFY, IDRV_NO_POST,"
                            " IDRV_VCKO, IDRV_YRES_PRFX, IDRV_YMES_PRFX) VALUES (:Id, :IcfgId, 1, 1, 0, 0,"
                            " :Zeros, :Zeros2)"),
             {{QStringLiteral("IcfgId"), id}, {QStringLiteral("Zeros"), zeros}, {QStringLiteral("Zeros2"), zeros}}});
    } else if (table == QStringLiteral("IDRF")) {
        const IdrfRow *rows = nullptr;
        size_t count = 0;
        if (f == QStringLiteral("A44")) {
            rows = A44Rows;
            count = std::size(A44Rows);
        } else if (isPayTv(f)) {
            rows = PayTvRows;
            count = std::size(PayTvRows);
        } else if (f == QStringLiteral("VC3") || f == QStringLiteral("VCT")) {
            rows = Vc3Rows;
            count = std::size(Vc3Rows);
        } else if (f == QStringLiteral("KOVA_TAC")) {
            rows = KovaTacRows;
            count = std::size(KovaTacRows);
        } else if (IsVxcposType(f)) {
            rows = VxcposRows;
            count = std::size(VxcposRows);
        }
        for (size_t i = 0; i < count; ++i) {
            QString condition = QLatin1String(rows[i].condition);
            condition.replace(QStringLiteral("&ICFG_ID"), QString::number(icfgId));
            list.append({QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_LONGDESC,"
                                        " IDRF_CONDITION) VALUES (:Id, :IcfgId, :View, :LongDesc, :Condition)"),
                         {{QStringLiteral("IcfgId"), id},
                          {QStringLiteral("View"), Variant(QLatin1String(rows[i].view))},
                          {QStringLiteral("LongDesc"), Variant(QLatin1String(rows[i].desc))},
                          {QStringLiteral("Condition"), Variant(condition)}}});
        }
    } else if (table == QStringLiteral("IERR") && IsVxcposType(f)) {
        sets = 7;
        const int language = set >= 2 && set <= 7 ? set - 1 : 0;
        for (int i = 0; i < int(std::size(VxcposErrors)); ++i) {
            // The spanish set has always had its guest row before the balance row.
            const int n = language == 3 && i == 9 ? 10 : language == 3 && i == 10 ? 9 : i;
            const auto &row = VxcposErrors[n];
            list.append({QStringLiteral("INSERT INTO IERR (IERR_ID, IERR_ICFG_ID, IERR_ACT_TYPE, IERR_REQ_TYPE,"
                                        " IERR_ANS_STAT, IERR_TXT_DEF, IERR_LONGDESC) VALUES (:Id, :IcfgId, :Action,"
                                        " :Request, :Code, :Text, :LongDesc)"),
                         {{QStringLiteral("IcfgId"), id},
                          {QStringLiteral("Action"), Variant(QLatin1String(row.action))},
                          {QStringLiteral("Request"), row.request != 0 ? Variant(qint64(row.request)) : Variant()},
                          {QStringLiteral("Code"), Variant(QLatin1String(row.status))},
                          {QStringLiteral("Text"), Variant(QLatin1String(VxcposTexts[language][n]))},
                          {QStringLiteral("LongDesc"), Variant(QLatin1String(row.desc))}}});
        }
    } else if (table == QStringLiteral("IERR")) {
        sets = 7;
        for (int n = 0; n <= 21; ++n) {
            const QString code = AnswerStatusToStr(n);
            // The texts come written for a literal: their doubled
            // apostrophes stand for one.
            QString text = GetAnswerStatusText(n, setLanguage(set));
            text.replace(QStringLiteral("''"), QStringLiteral("'"));
            list.append({QStringLiteral("INSERT INTO IERR (IERR_ID, IERR_ICFG_ID, IERR_ANS_STAT, IERR_TXT_DEF,"
                                        " IERR_LONGDESC) VALUES (:Id, :IcfgId, :Code, :Text, :LongDesc)"),
                         {{QStringLiteral("IcfgId"), id},
                          {QStringLiteral("Code"), Variant(code)},
                          {QStringLiteral("Text"), Variant(QLatin1Char('"') + text + QLatin1Char('"'))},
                          {QStringLiteral("LongDesc"), Variant(code + QStringLiteral("/ReqType=NULL(default)"))}}});
        }
    }
    return list;
}

QStringList DbsConfModel::DefaultSetCaptions(const QString &table)
{
    if (table == QStringLiteral("IDRF_C"))
        return {QStringLiteral("Write \"Column ORDER\" to IDRF")};
    const QString head = QStringLiteral("Create ") + table + QStringLiteral(" defaults");
    if (table != QStringLiteral("IERR"))
        return {head};
    QStringList captions;
    for (const char *language : {"english", "german", "italian", "spanish", "french", "portuguese", "dutch"})
        captions.append(head + QStringLiteral(" (") + QLatin1String(language) + QLatin1Char(')'));
    return captions;
}

bool DbsConfModel::CreateDefaultRows(bool write, const QString &table, int set, bool ask, bool &found, int &sets)
{
    if (table == QStringLiteral("IDRF_C"))
        return writeIdrfOrder(write, found);
    const qint64 icfgId = mlIcfgId != 0 ? mlIcfgId : ServerQorNum();
    int object = 0;
    const QString f = msCurFktLogo.isEmpty() ? NextConfFktLogo(object) : msCurFktLogo;
    const QString desc = msIcfgDesc.isEmpty() ? QStringLiteral("New Interface") : msIcfgDesc;
    int count = 1;
    const QList<DefaultStatement> list = defaultSet(table, f, set, icfgId, desc, count);
    found = !list.isEmpty();
    if (!found)
        return false;
    sets = count;
    if (!write)
        return false;
    if (ask
        && UserPrompt::current().messageBox(
               QStringLiteral("This will overwrite the current ") + table + QStringLiteral(" configuration for \"")
                   + desc + QLatin1Char('"'),
               1 | BoxWarning, QStringLiteral("QOR5 - Create default ") + table + QStringLiteral(" Config"))
               != UserPrompt::Ok)
        return false;
    // The old rows go and the set comes in one transaction: a statement
    // that fails leaves the table as it was.
    if (!m_db.begin()) {
        warn(QStringLiteral("The defaults could not be written: ") + m_db.lastError());
        return false;
    }
    const QString idColumn = table == Root ? QStringLiteral("ICFG_ID") : table + QStringLiteral("_ICFG_ID");
    SqlResult result;
    QString failed;
    QString idError;
    if (!run(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + idColumn + QStringLiteral("=:IcfgId"),
             {{QStringLiteral("IcfgId"), Variant(icfgId)}}, result))
        failed = QStringLiteral("DELETE FROM ") + table;
    for (const DefaultStatement &statement : list) {
        if (!failed.isEmpty())
            break;
        QList<SqlParam> params = statement.params;
        if (statement.sql.contains(QStringLiteral(":Id,"))) {
            const std::optional<qint64> id = GetNextTableId(table);
            if (!id) {
                failed = QStringLiteral("the next ") + table + QStringLiteral(" id");
                idError = nextIdError();
                break;
            }
            params.append({QStringLiteral("Id"), Variant(*id)});
        }
        if (!run(statement.sql, params, result))
            failed = statement.sql;
    }
    if (failed.isEmpty() && !m_db.commit())
        failed = QStringLiteral("the commit");
    if (!failed.isEmpty()) {
        const QString reason = idError.isEmpty() ? m_db.lastError() : idError;
        m_db.rollBack();
        warn(QStringLiteral("No ") + table + QStringLiteral(" defaults were written: ") + failed
             + QStringLiteral(" failed (") + reason + QLatin1Char(')'));
        return false;
    }
    RefreshKeepRow();
    return true;
}

bool DbsConfModel::writeIdrfOrder(bool write, bool &found)
{
    // The order the check view was sorted in goes into the condition of
    // the current IDRF row, so the combined search is read in that order.
    const std::optional<QStringList> keys = DbsSortKeys(m_grid.sql(), mbNoHeadSort);
    found = keys && !keys->isEmpty() && !mbNoHeadSort;
    if (!found || !write)
        return false;
    NodeClick(QStringLiteral("IDRF"));
    if (msTable != QStringLiteral("IDRF") || m_grid.currentRow() < 0)
        return false;
    const Variant current = m_grid.currentValue(QStringLiteral("IDRF_CONDITION"));
    QString order = QStringLiteral("ORDER BY ") + keys->join(QStringLiteral(", "));
    if (HasValue(current))
        order.prepend(QLatin1Char(' '));
    try {
        writeCurrentCell(QStringLiteral("IDRF_CONDITION"),
                         Variant((HasValue(current) ? current.toString() : QString()) + order));
    } catch (const DbsConfError &error) {
        m_grid.dropChange();
        warn(QStringLiteral("The order was not written to IDRF: ") + error.text);
        return false;
    }
    RefreshKeepRow();
    return true;
}

QString DbsConfModel::RelatedTable(int index)
{
    static const char *const tables[]
        = {"ICFG", "IDRV", "IRMS", "ISUP", "IERR", "IPRN", "IDMP", "IDLR", "IDRF", "IACC",
           "IDCO", "ICTT", "ICTS", "ICTD", "IRND", "IPOL", "IACT", "ISCH", "IMSQ", "IGST"};
    return index >= 0 && index < int(std::size(tables)) ? QString::fromLatin1(tables[index]) : QString();
}

} // namespace qor
