# Per-level compilation. A source file whose name ends in a level suffix is compiled
# with that level's instruction-set flags and no others; every other file gets the
# x86-64 baseline (SSE2). Level 4 runs the level-3 code, so _sse41 files get -mssse3.
#
# Level 0 (_generic files) computes on the x87 unit, which the SSE flush modes do not
# touch: -mfpmath=387 moves the scalar arithmetic there (GCC would otherwise narrow
# float(long double(a) * b) to an SSE multiply), and the vectoriser, which would still
# use SSE, stays off. The code sets the unit's precision itself (x87_precision.h).
function(tessary_level_flags target)
  get_target_property(sources ${target} SOURCES)
  foreach(src ${sources})
    if(src MATCHES "_generic\\.(cpp|cu)$")
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS
                                  "-mfpmath=387;-fno-tree-vectorize")
    elseif(src MATCHES "_sse2\\.(cpp|cu)$")
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-msse2")
    elseif(src MATCHES "_sse3\\.(cpp|cu)$")
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-msse3")
    elseif(src MATCHES "_(ssse3|sse41)\\.(cpp|cu)$")
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-mssse3")
    endif()
  endforeach()
endfunction()

# tessary_sse2_only(target source...): SIMD level files that may use no instruction
# beyond SSE2 at any level (the straight-line FFT kernels). Called after
# tessary_level_flags, it gives them the baseline flags whatever their suffix, and keeps
# the vectoriser off so that their scalar code stays one value per operation; their
# vector code is written with SSE2 intrinsics.
function(tessary_sse2_only target)
  foreach(src ${ARGN})
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS
                                "-msse2;-fno-tree-vectorize")
  endforeach()
endfunction()
