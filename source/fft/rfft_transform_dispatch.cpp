// The real transforms' dispatch rows (12, 15) and their entry points. Each level's
// drivers are compiled in that level's own file around rfft_transform_body.h.
#include <cstdint>

#include "dispatch.h"
#include "rfft_transform_drivers.h"

dsp_dispatch_row<dsp_rfft_inverse_inplace_fn> dsp_row_rfft_inverse_inplace = {
    dsp_rfft_inverse_inplace_generic, dsp_rfft_inverse_inplace_sse2, dsp_rfft_inverse_inplace_sse3,
    dsp_rfft_inverse_inplace_ssse3, dsp_rfft_inverse_inplace_sse41};
dsp_dispatch_row<dsp_rfft_forward_inplace_fn> dsp_row_rfft_forward_inplace = {
    dsp_rfft_forward_inplace_generic, dsp_rfft_forward_inplace_sse2, dsp_rfft_forward_inplace_sse3,
    dsp_rfft_forward_inplace_ssse3, dsp_rfft_forward_inplace_sse41};

DSP_ENTRY_POINT(dsp_status, rfft_inverse_inplace, (float* src_dst, const dsp_rfft_spec* spec, uint8_t* work),
                (src_dst, spec, work))
DSP_ENTRY_POINT(dsp_status, rfft_forward_inplace, (float* src_dst, const dsp_rfft_spec* spec, uint8_t* work),
                (src_dst, spec, work))
