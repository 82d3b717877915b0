// What nvapi.dll is linked against in place of the driver's management library, so that it depends on the
// driver's libnvidia-ml.so.1 without the driver on the build machine. Never loaded: its file is not under the name
// the loader looks for.
extern "C" {
int nvmlInit_v2(void) { return 1; }
int nvmlSystemGetDriverVersion(char*, unsigned int) { return 1; }
}
