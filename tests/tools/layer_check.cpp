// The link check of one folder's library: the build links every object of the library into this
// program against nothing but the libraries below it, so a call to a higher folder is an undefined
// reference and the build stops there. The program itself is never run.
int main() {
    return 0;
}
