#include "platform/language/commonenglish.h"

namespace vocalia {

// The words of everyday English chat, lower case, apostrophes as in "don't":
// the words people use most, their common forms, and chat abbreviations.
// Words English chat can do without that are common in another language's
// ("die", "de", "en", "van", "per", "con", "ben", "war", "hat", "bra",
// "ja", "op"...) are left out; words both use much are in SharedWords.
const char *const CommonEnglish::Words = R"(
about above across act acted acting action actually add added address admit afraid after afternoon
again against age ago agree agreed ahead air alarm alive all allowed almost alone along already
alright although always amazing among amount and angry animal annoying another answer answered any
anybody anymore anyone anything anyway anywhere apart app apartment appointment apps are area aren't
around arrive arrived article as ask asked asking asleep at ate attention august aunt autumn
available awake away awesome awful baby back bad badly bag bake ball band bath bathroom battery be
beach bear beat beautiful became because become bed bedroom beer before began begin behind being
believe bell belong below belt beside best better between big bigger biggest bike bill bird birthday
bit bite black blame blue board boat body book booked books bored boring born borrow boss both
bother bottle bottom bought box boy boyfriend brain brand bread break breakfast bring broke broken
brother brought brown buddy budget bug build building built bunch business busy but buy buying by
bye cafe cake call called calling calls came camera can can't cancel cancelled car card care careful
carry case cat catch caught cause cell center centre chair chance change changed changes channel
cheap check checked cheers cheese chicken child children chill chocolate choice choose chose church
city class clean clear clearly clever click close closed closer clothes cloud coach coat code coffee
cold colour color comes coming comment company complete completely concert cook cooking copy corner
correct cost could couldn't count country couple course cousin cover crap crash crazy cream cry cup
cut cute dad daily damn dance dark darling data daughter day days dead deal dear decide decided deep
definitely delete desk dessert did didn't died different difficult dinner dirty doctor does
doesn't dog doing dollars don't done double down download dream dress drink drive driver driving
drop dropped drove dry dude due during each ear earlier early easier easy eat eating egg eight
either else empty end ended energy enjoy enough entire especially evening event ever every everybody
everyone everything everywhere exactly exam example excited exciting excuse exercise expect expected
expensive experience explain eye eyes face fact fair fall family famous fantastic far farm faster
father fault favourite favorite feel feeling feet fell felt few field fight figure file files fill
finally find finger finish finished fire first fish five fix fixed flat flight floor flower fly
follow food foot football for forever forget forgot forgotten fork found four free fresh friday
fridge friend friends from front fruit full fun funny future game games garden gas gave get gets
getting girl girlfriend give given gives giving glass god goes going gone gonna good goodnight got
gotta great green grocery ground group grow guess guy guys hair hang happen happened happening
happens happy has hasn't hate have haven't having he he'd he'll he's head health hear heard heart
heavy hello help helped her here hey hi high him his hit hold holiday home homework honest honestly
hope hopefully horrible hospital hot hour hours house how huge hungry hurry hurt husband i'd i'll
i'm i've ice idea if ill important info inside instead interesting into isn't it it'll it's its
itself join joke just keep kept key keys kid kidding kids kill kinda kiss kitchen knew know knowing
known knows lady lake language large last late later laugh lazy learn least leave leaving left leg
less lesson let let's letter library lie life light like liked likes line link list listen little
live lives living load local lock long look looked looking looks lose losing lost lot lots loud love
loved lovely low luck lucky lunch mad made mail main make makes making mall many march market
married mate matter may maybe meal mean means meant meet meeting member mess message middle might
mile milk mind mine minute minutes miss missed missing mistake mom monday money month months mood
more morning most mother mountain mouth move moved movie movies moving mr mrs much mum music must my
myself name nap near nearly need needed needs neighbour neighbor nervous never new news next nice
night nine nobody noise none nose not note nothing notice now number nurse off offer office often
old one online only open opened or order other others our ours out outside own page paid paint pair
paper parents part pass passed past pay people perfect perhaps person phone photos pick picked
picture pictures piece plan plane plans play played player playing please pocket point police pool
poor post power pretty price print probably problems promise pull push put question questions quick
quickly quiet quite rain ran rather read reading ready really reason relax remember remind rent
reply report rest restaurant return rich ride right ring road round rule run running sad safe said
same saturday save saved saw say saying says school screen sea season seat second see seeing seem
seems seen sell send sending sent serious seriously set seven several shall share she she'd she'll
she's shirt shoes shop shopping short should shouldn't show shower shut sick side sign silly simple
since sing single sister sit sitting six size sleep sleeping slept slow slowly small smart smell
smile snow some somebody someone something sometimes somewhere song soon sorry sound sounds soup
space speak special spend spent stand start started starting station stay stayed still stop stopped
store story straight strange street strong student stuck study stuff stupid such sugar summer sun
sunday supposed sure surprise sweet swim take taken takes taking talk talked talking tall tea teach
teacher tell telling terrible text than thank thanks that that's the their them themselves then
there there's these they they'd they'll they're they've thing things think thinking third this those
though thought three through thursday ticket tickets till time times tiny tired today together told
tomorrow tonight too took top total totally touch town traffic travel tree tried trip trouble true
trust truth try trying tuesday turn turned tv twice two type ugly uncle understand unless until up
update upset upstairs us use used useful usual usually very view visit voice wait waiting wake walk
walked wall want wanted wanna wants wash wasn't watch watched watching way ways we'd we'll we're
we've wear weather website wedding wednesday weekend weeks weird welcome well went were weren't wet
what what's whatever when where whether which while white who who's whole whose why wife wifi win
window wine wish with without woke woman women won won't wonder wonderful word words work worked
working works world worried worry worse worst worth would wouldn't write writing wrong wrote yay
yeah year years yellow yes yesterday yet you you'd you'll you're you've young your yours yourself
yup afk asap bc bf brb btw cya dm ffs fml ftw fyi gf gg gl gn gr8 hbu idc idk ikr ily imho imo irl
jk lmao lmk lmfao nah np nvm omw pls plz ppl rofl smh srsly sry tbh thx ttyl ur wbu wtf wyd yep ugh
uh mhm oops whoa af anyways bro coz cuz dunno gimme lemme rn sis sup tho tmrw omfg min mins sec secs
hr hrs wp gtg g2g rly thnx january february april june july september october november december
eleven twelve twenty thirty forty fifty hundred thousand million pm shit account install installed
keyboard laptop password charger headphones printer server upgrade grab grabbed
)";

// Words as common in the chat of another language as in English, or in
// everyone's chat ("lol"): known, but a line of them alone is not plainly
// English ("also was will man mehr" is German).
const char *const CommonEnglish::SharedWords = R"(
a ah also am an arm art aw bank bar been bus camp chat club come computer cool date do door email
even fan fast film final fine gift glad go ha had haha hahaha half hand hard hehe hell hm hmm hotel
i in internet is job k kind kk lol man me men met moment no normal of oh ok okay omg on once over
pain park party photo pizza place plus problem real red rock room so sort sport star super table
taxi team ten test to train ty u um under video warm was water we week will winter wow xd xoxo y ya
yo
)";

} // namespace vocalia
