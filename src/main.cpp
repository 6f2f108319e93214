// The class library's start-up: the one application object is a static (src/shell/theapp.cpp).
int main() { return 0; }
