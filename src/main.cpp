// The class library's start-up; the one application object is a static (src/shell/theapp.cpp).
#include "platform/mfc/afxwin.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
