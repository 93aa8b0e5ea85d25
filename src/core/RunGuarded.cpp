// Steps whose failures come back as numbered errors.
#include "core/RunGuarded.h"

#include "core/QorErrorModule.h"

namespace qor {

// Turns whatever fn throws into a return value; the handler for RaisedError stands first, so such
// an error keeps its own number and only the rest become Err_Global.
std::optional<RaisedError> RunGuarded(const std::function<void()> &fn)
{
    try {
        fn();
        return std::nullopt;
    } catch (const RaisedError &error) {
        return error;
    } catch (const std::exception &error) {
        return RaisedError(Err_Global, QString(), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return RaisedError(Err_Global, QString(), QStringLiteral("Unknown failure"));
    }
}

} // namespace qor
