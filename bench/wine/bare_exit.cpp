// A Windows program that does nothing but start and exit: what starting any program
// costs under the same Wine, the floor for the report program.
int main() {
    return 0;
}
