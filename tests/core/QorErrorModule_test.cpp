#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

struct NameCase
{
    quint32 number;
    const char *name;
};

class ErrNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ErrNameTest, NameOfNumber)
{
    EXPECT_EQ(GetErrName(qint32(GetParam().number)).toStdString(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrNameTest,
    ::testing::Values(
        NameCase{0x80040001, "EMail_InvAccount"}, NameCase{0x80040002, "ComObj_NotRegistered"},
        NameCase{0x80040003, "WcfUrl_NotRegistered"}, NameCase{0x80040004, "ComObj_Incompatible"},
        NameCase{0x80040005, "LinkState_AliveTimeOut"}, NameCase{0x80040028, "DataBase_Global"},
        NameCase{0x80040029, "DataBase_NotConnect"}, NameCase{0x8004002A, "DataBase_LogIn"},
        NameCase{0x8004002B, "DataBase_NotFound"}, NameCase{0x8004002C, "DataBase_NotFoundFatal"},
        NameCase{0x8004002D, "DataBase_InvValue"}, NameCase{0x80040050, "Config_Global"},
        NameCase{0x80040051, "Config_InvValue"}, NameCase{0x80040052, "Config_InvValue_CommPort"},
        NameCase{0x80040053, "Config_ElementNotFound"}, NameCase{0x80040054, "Config_AttrNotFound"},
        NameCase{0x80040055, "Config_AttrNotFound_QorNum"}, NameCase{0x80040064, "Parse_Global"},
        NameCase{0x80040065, "Parse_LinkState"}, NameCase{0x80040066, "Parse_Schema"},
        NameCase{0x80040067, "Parse_InvRecType"}, NameCase{0x80040068, "Parse_InvAttrValue"},
        NameCase{0x80040069, "Parse_ItemNotFound"}, NameCase{0x8004006A, "Parse_FoActionDll"},
        NameCase{0x8004006B, "Parse_ReqTimeOut"}, NameCase{0x8004006C, "Parse_NotSupported"},
        NameCase{0x8004006D, "Parse_DblPost"}, NameCase{0x8004006E, "Parse_QorAuthKey"},
        NameCase{0x8004006F, "Parse_InvAmntValue"}, NameCase{0x8004008D, "Xml_Parse"},
        NameCase{0x8004008E, "Xml_Schema"}, NameCase{0x800400A0, "Comm_Global"},
        NameCase{0x800400A1, "Comm_Connect"}, NameCase{0x800400A2, "Comm_State"},
        NameCase{0x800400A3, "Comm_Close"}, NameCase{0x800400B4, "Prot_Global"},
        NameCase{0x800400B5, "Prot_TimeOut"}, NameCase{0x800400B6, "Prot_CheckSum"},
        NameCase{0x800400B7, "Prot_ExpEnq"}, NameCase{0x800400B8, "Prot_ExpNak"},
        NameCase{0x800400B9, "Prot_Frame"}, NameCase{0x800400BA, "Prot_Stack"},
        NameCase{0x800400BB, "Err_Global"},
        // Numbers outside the own range that callers ask for directly.
        NameCase{0, "OK"}, NameCase{6, "System_Overflow"}, NameCase{13, "System_IncompatibleType"},
        NameCase{53, "System_FileNotFound"}, NameCase{62, "System_FileEof"}, NameCase{91, "System_ObjNothing"},
        NameCase{429, "System_ObjInvalid"}, NameCase{35602, "System_KeyNotExplicit"},
        NameCase{0x80070002, "System_ComObjNotFound"}, NameCase{0x80131040, "System_ComObjIncompatible"},
        // Unnamed numbers: between the groups, just past the range, the
        // base itself, and common foreign results.
        NameCase{0x80040006, "Unknown"}, NameCase{0x80040027, "Unknown"}, NameCase{0x80040070, "Unknown"},
        NameCase{0x800400BC, "Unknown"}, NameCase{0x80040000, "Unknown"}, NameCase{0x80004005, "Unknown"},
        NameCase{1, "Unknown"}, NameCase{9, "Unknown"}, NameCase{0xFFFFFFFF, "Unknown"}));

TEST(RaisedErrorTest, SourceChainsOutermostFirst)
{
    RaisedError e(Config_AttrNotFound, QStringLiteral("XmlConfigModule/ReadConf/"), QStringLiteral("missing"));
    e.prependSource(QStringLiteral("XmlLogicModule/ActionTypeToXml/"));
    EXPECT_EQ(e.source(), QStringLiteral("XmlLogicModule/ActionTypeToXml/XmlConfigModule/ReadConf/"));
    EXPECT_EQ(e.number(), Config_AttrNotFound);
    EXPECT_EQ(e.description(), QStringLiteral("missing"));
    EXPECT_NE(std::string(e.what()).find("Config_AttrNotFound"), std::string::npos);
}

} // namespace
