// Entry point of the interface program.
#include "app/view/ProgramMain.h"

int main(int argc, char *argv[])
{
    return qor::RunQor5(argc, argv);
}
