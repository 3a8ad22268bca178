/*
 * Decides whether a Kemba command may run and which hint goes with the answer. The checks run in a
 * fixed order and the first that fails supplies the refusal. Wording specific to a command comes
 * from one table, indexed by the enum.
 */
#include "devices/ryndo/pages/KembaCommandChecks.h"

#include "core/Translations.h"

namespace ovd {
namespace {

struct TKembaCommandDef {
    const char* Action;
    const char* Question;
    // The refusal of an interface that lacks the command, with the model's name for %s.
    const char* VersionRefusal;
};

// The rows stand in the order of TKembaCommand's enumerators, since DefOf indexes by their value:
// StartManualRun is 2 and finds the third row.
const TKembaCommandDef kKembaCommands[] = {
    {"reset string state", "Reset string state", "This version of %s does not support midpoint monitoring."},
    {"clear fuel consumption history", "Clear fuel consumption history",
     "This version of %s does not have fuel consumption history."},
    {"start manual run", "Start manual run", "This version of %s does not support manual run."},
    {"cancel manual run", "Cancel manual run", "This version of %s does not support manual run."},
};

const TKembaCommandDef& DefOf(TKembaCommand command)
{
    return kKembaCommands[static_cast<int>(command)];
}

}  // namespace

const char* KembaCommandAction(TKembaCommand command)
{
    return DefOf(command).Action;
}

const char* KembaCommandQuestion(TKembaCommand command)
{
    return DefOf(command).Question;
}

TCommandCheck KembaCommandCheck(TKembaCommand command, const TKembaCommandInput& in)
{
    // The order sets which reason wins: an interface without the command comes before the base
    // page's refusal, and that before the generator's state.
    if (!in.Available)
        return {false, TranslateFormat(QString::fromLatin1(DefOf(command).VersionRefusal), {QStringLiteral("Kemba")})};
    if (!in.BaseAllowed)
        return {false, in.BaseRefusal};
    // 87 and 88: the controller cannot tell the generator's state.
    if (command == TKembaCommand::StartManualRun && in.Registered
        && (in.GeneratorState == 87 || in.GeneratorState == 88))
        return {false, TranslateText(QStringLiteral("Cannot start manual run because the generator state is not available"))};
    if (command == TKembaCommand::CancelManualRun && in.Registered && in.RunTimeNotAvailable)
        return {false, TranslateText(QStringLiteral("Manual run not active"))};
    // Has its own hint, so in.Description goes unused for this command.
    if (command == TKembaCommand::ClearStringFail)
        return {true, TranslateText(QStringLiteral("This command attempts to reset string state."))};
    return {true, in.Description};
}

}  // namespace ovd
