// Cost of masking the card fields of an action text for a monitor line: the
// key request and answer of the road (key actions, read to their end for
// their tracks), an action that is no card action (decided by its first
// tag), and a card action with its fields masked.
#include "monitor/ActionTextMasking.h"

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

const char *const kTexts[] = {
    R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" KeyType="1" WSNum="1" RoomNum="101" GuestNum="4711"/>)",
    R"(<KeyAnswer xmlns="x-schema:KeyAnswerSchema_I" AnswerStat="" WSNum="1" KeyCoder="" ClearText="" Date="" Time=""/>)",
    R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101" GuestNum="4711" GuestName="Doe" WSNum="1"/>)",
    R"(<CcAuthor xmlns="x-schema:CcAuthorSchema_O" CreditcardNum="4111111111111111" ExpyDate="1225" Amount="12.50" WSNum="4"/>)",
};
const char *const kLabels[] = {"key request", "key answer", "no card action", "card action"};

void BM_MaskCardActionText(benchmark::State &state)
{
    const QString text = QString::fromUtf8(kTexts[state.range(0)]);
    state.SetLabel(kLabels[state.range(0)]);
    for (auto _ : state) {
        QString masked = MaskCardActionText(text);
        benchmark::DoNotOptimize(masked);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaskCardActionText)->DenseRange(0, 3);

} // namespace
