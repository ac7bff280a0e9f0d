/*
 * Builds a half-band low-pass from two all-pass cascades whose coefficients come from fixed
 * tables, chosen by order and steepness. Each input sample goes through both branches. Branch A's
 * output is averaged with branch B's output from the previous sample, which gives B its one-sample
 * delay. That stored delayed value is the only state kept outside the cascades.
 */
#include "audio/other/CHalfBandFilter.h"

#include "audio/other/CAllPassFilterCascade.h"

namespace {

// All-pass coefficients of the two branches. Branch A always takes the list
// that starts with the smaller coefficient; together the lists interleave
// (A0 < B0 < A1 < B1 ...). Each order has a steep and a soft set.
struct CoefficientSet
{
    // The filter order; set.order / 2 is the stage count per branch, so each list must hold order
    // / 2 coefficients.
    int order;
    double const* branchA;
    double const* branchB;
};

// Twelve coefficients in all for order 12: six for branch A and six for branch B, one per stage.
double const s_steep12A[] = {0.036681502163648017, 0.27463175937945411, 0.56109896978791951,
                             0.76974183386226602,  0.89226081800387891, 0.96209454837808395};
double const s_steep12B[] = {0.13654762463195771, 0.42313861743656667, 0.67754004997416162,
                             0.83988962484963803, 0.9315419599631839,  0.98781637073289708};
double const s_steep10A[] = {0.051457617441190984, 0.35978656070567017, 0.67254759310346934, 0.85908849282499389,
                             0.95402098678607872};
double const s_steep10B[] = {0.18621906251989334, 0.52995137284796401, 0.78102575274895136, 0.9141815687605308,
                             0.98547502301490697};
double const s_steep8A[] = {0.077115079832416222, 0.4820706250610472, 0.79682047133157974, 0.94125142777404713};
double const s_steep8B[] = {0.26596852652109459, 0.6651041532634957, 0.88410150855061587, 0.98200541418860754};
double const s_steep6A[] = {0.12714141362648529, 0.65282458863691173, 0.91769428343281145};
double const s_steep6B[] = {0.40056789819445626, 0.82041638919233428, 0.97631145158367727};
double const s_steep4A[] = {0.12073211751675449, 0.66320202241939952};
double const s_steep4B[] = {0.39036218723450061, 0.89078683265349701};

double const s_soft12A[] = {0.01677466677723562, 0.13902148819717805, 0.33250111173947311,
                            0.53766105314488,    0.72141840242158051, 0.88218584020781554};
double const s_soft12B[] = {0.065013192744459616, 0.23094129990840923, 0.43649423484203548,
                            0.63296095513993478,  0.80378086794111225, 0.95996874048006942};
double const s_soft10A[] = {0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.66320202241939952,
                            0.86001554249958201};
double const s_soft10B[] = {0.090565559049933866, 0.3078575723749043, 0.55167824025079337, 0.76521468637798085,
                            0.9524772837866754};
double const s_soft8A[] = {0.035832788431062107, 0.2720401433964576, 0.57205719723570025, 0.82712476199732399};
double const s_soft8B[] = {0.1340901419430669, 0.42432487127186852, 0.70629214213863944, 0.94150309417375511};
double const s_soft6A[] = {0.060297390957124372, 0.41259072036105632, 0.77271565374292339};
double const s_soft6B[] = {0.21597144456092948, 0.60435862646583627, 0.92388613865329061};
double const s_soft4A[] = {0.079866426236357507, 0.54535365107113221};
double const s_soft4B[] = {0.28382934487410993, 0.83441189148073791};

// Any order missing from the tables: one stage per branch.
double const s_defaultA[] = {0.23647102099689224};
double const s_defaultB[] = {0.71454214971260011};

// Listed from order 12 down to 4; findSet scans exactly these five entries.
CoefficientSet const s_steepSets[] = {{12, s_steep12A, s_steep12B},
                                      {10, s_steep10A, s_steep10B},
                                      {8, s_steep8A, s_steep8B},
                                      {6, s_steep6A, s_steep6B},
                                      {4, s_steep4A, s_steep4B}};
CoefficientSet const s_softSets[] = {{12, s_soft12A, s_soft12B},
                                     {10, s_soft10A, s_soft10B},
                                     {8, s_soft8A, s_soft8B},
                                     {6, s_soft6A, s_soft6B},
                                     {4, s_soft4A, s_soft4B}};

// Orders are matched exactly, never rounded to a neighbour in the table.
CoefficientSet findSet(int order, bool steep)
{
    // The steep flag only picks which array is scanned; the order is then matched in it.
    CoefficientSet const* sets = steep ? s_steepSets : s_softSets;
    // The bound 5 is the entry count of both arrays; adding a set to the tables needs this bound
    // raised too.
    for (int i = 0; i < 5; ++i) {
        if (sets[i].order == order) {
            return sets[i];
        }
    }
    // Example: order 7 or 14 matches nothing and gets this one-stage pair, not the set for order 6
    // or 12.
    return CoefficientSet{2, s_defaultA, s_defaultB};
}

} // namespace

CHalfBandFilter::CHalfBandFilter(int order, bool steep)
    : m_cascadeA(nullptr)
    , m_cascadeB(nullptr)
    , m_delayedB(0.0)
{
    // Example: order 8 with steep true gives 8 / 2 = 4 stages per branch, built from s_steep8A and
    // s_steep8B.
    CoefficientSet const set = findSet(order, steep);
    int const stagesPerBranch = set.order / 2;
    m_cascadeA = new CAllPassFilterCascade(set.branchA, stagesPerBranch);
    m_cascadeB = new CAllPassFilterCascade(set.branchB, stagesPerBranch);
}

CHalfBandFilter::~CHalfBandFilter()
{
    delete m_cascadeA;
    m_cascadeA = nullptr;
    delete m_cascadeB;
    m_cascadeB = nullptr;
}

double CHalfBandFilter::process(double input)
{
    double const outA = m_cascadeA->process(input);
    // Uses B's output from the previous input before computing the new one; swapping this line
    // with the next would drop B's z^-1 and change the response.
    double const output = (outA + m_delayedB) * 0.5;
    // Stored for the next call, so on the very first call m_delayedB is the constructor's 0.
    m_delayedB = m_cascadeB->process(input);
    return output;
}
