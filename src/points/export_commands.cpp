// The main window's exports (placeholder until the exports land).
#include "points/export_commands.h"

namespace perimo {

ExportCommands::ExportCommands(QObject *owner, AppContext &context)
    : QObject(owner)
    , m_context(context)
{
}

void ExportCommands::Command2_Click() { }
void ExportCommands::Command5_Click() { }

} // namespace perimo
