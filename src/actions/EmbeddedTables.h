// The checked-in tables (data/actions, data/schemas) that are compiled into
// qorcore and read by the action and schema modules with ReadDataTable.
#pragma once

#include <cstddef>

namespace qor::data {

extern const char AnswerStatusTable[];
extern const std::size_t AnswerStatusTableSize;
extern const char FamilyTable[];
extern const std::size_t FamilyTableSize;
extern const char GuestLanguageTable[];
extern const std::size_t GuestLanguageTableSize;
extern const char ActionAttributeTable[];
extern const std::size_t ActionAttributeTableSize;
extern const char ActionRecordTable[];
extern const std::size_t ActionRecordTableSize;
extern const char PaymentSchemaTable[];
extern const std::size_t PaymentSchemaTableSize;

} // namespace qor::data
