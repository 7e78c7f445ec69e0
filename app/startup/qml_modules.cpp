#include "startup/qml_modules.h"

void qml_register_types_Velquin();
void qml_register_types_Velquin_Controls();
void qml_register_types_Velquin_Screens();
void qml_register_types_Velquin_Shell();

void linkQmlModules()
{
    // Only the references matter: each registration runs when its module is
    // first imported.
    static void (*volatile const modules[])() = {
        &qml_register_types_Velquin,
        &qml_register_types_Velquin_Controls,
        &qml_register_types_Velquin_Screens,
        &qml_register_types_Velquin_Shell,
    };
    (void)modules;
}
