// Under the sanitizers: libixion 0.17, which orcus hands a workbook's formulas to, loses a few
// small objects of its own (11 of 32 bytes over all the test's workbooks, not one more per
// workbook); the library is not built with the sanitizers and is not ours to mend. Read by the
// sanitizers' runtime only.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libixion-0.17.so\n";
}
