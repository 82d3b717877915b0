# What `cmake --install` lays out under the prefix (DESTDIR works as usual):
#   lib/vst/Tessary/Tessary.so                   the plug-in; RUNPATH $ORIGIN/Resources finds the runtime
#   lib/vst/Tessary/Resources/cudart32_30_14.dll  the runtime and the FFT library (the CPU device's stand-ins,
#   lib/vst/Tessary/Resources/cufft32_30_14.dll   or the CUDA build's layers over the toolkit)
#   share/tessary/windows/system32/nvapi.dll     the driver libraries, laid out as a root folder's windows/system32
#   share/tessary/windows/system32/nvcuda.dll    (the stand-ins, or the CUDA build's layers over the driver)
#   bin/tessary-settings                         the settings tool
# tools/install installs into a staging prefix and copies these folders to the user's, so keep the two in step.
# Nothing here writes settings: they belong to the user's root folder (see the README).
set(TESSARY_INSTALL_VST_DIR lib/vst/Tessary)
set(TESSARY_INSTALL_DRIVER_DIR share/tessary/windows/system32)

install(TARGETS Tessary LIBRARY DESTINATION ${TESSARY_INSTALL_VST_DIR})
install(TARGETS tessary_cudart tessary_cufft LIBRARY DESTINATION ${TESSARY_INSTALL_VST_DIR}/Resources)
install(TARGETS tessary_nvapi tessary_nvcuda LIBRARY DESTINATION ${TESSARY_INSTALL_DRIVER_DIR})
install(TARGETS tessary-settings RUNTIME DESTINATION bin)
