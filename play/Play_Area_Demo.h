// Play_Area_Demo: the play screen — the level's data, every board sprite, the HUD, the booster
// buttons, the input listeners and the in-level popups. This header declares the class and all
// its fields once, grouped by what they serve (Stage, Hud, Level, Board, Rules, Boosters, Hints,
// one group per popup, Coins); the member functions live in one source file per behaviour (named
// below). Depends on the engine layer, the shared globals and the effects helper.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/node_tags.h"
#include "effects/GameHelper.h"
#include "engine/engine.h"
#include "play/board_limits.h"
#include "play/opacity_marks.h"
#include "play/popup_layout.h"

namespace rules {
struct ScanBoard;
struct ScanProbe;
}  // namespace rules

class Play_Area_Demo : public eng::Layer {
public:
    static constexpr int kCoinFlight = 12;  // coins in each coin flight

    // --- creation, set-up, input switches (play_setup.cpp) -------------------------------------
    static eng::Scene* createScene();
    static Play_Area_Demo* create();
    bool init() override;
    std::string className() const override { return "Play_Area_Demo"; }
    void enableKeypad();
    void set_touch_off(float t);
    void set_touch_on();
    // Fills the level fields from "Duv_Level_Data.plist"; false (with a log line naming the level
    // and the key) when the level is unusable, and then nothing of the board is built.
    bool Read_Plist_Data();
    // True once Read_Plist_Data found the level complete and the board lists long enough.
    bool Level_Usable() const { return Level.Level_Is_Usable; }
    // An unusable level: log it and go back to the home screen.
    void Leave_Unusable_Level();

    // --- board (board.cpp) -------------------------------------------------------------------
    void Create_Play_Area();
    // The scene's parts around the board, set up by init.
    void Create_Board_Layer();
    void Create_Top_Panel(int displayLevel);
    void Create_Booster_Buttons(int displayLevel);
    // Its pieces, each from the level's lists and the anchor tables.
    void Create_Squares();
    void Create_Blocks();
    void Create_Machines();
    void Lock_Chained_Block();  // then the keys and chains
    void Create_Robots();
    void Flix_Code();
    static std::string Get_Machine_Name(int colour1, int colour2);
    void Machine_Scale_Effetcs();
    // Board side 1..4 of machine number m (1-based) from Machine_Split_Count; 0 beyond the ring.
    int Machine_Side(int m) const;
    // A far point (each coordinate 9000 plus a random 0..999) where sprites out of play are parked.
    static eng::Vec2 Parking_Point();

    // --- keys, locks and chains (keys_chains.cpp) ---------------------------------------------
    void Create_Key_Chain();
    void Key_Move_Effets(int from, int to, float delay, int source);

    // --- block selection and sliding (sliding.cpp) --------------------------------------------
    // The block pick of touch-began, reached when no popup, button or booster claims the touch.
    void Pick_Box(eng::Vec2 boardPoint);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);
    void Check_InterSect(int block);
    float Check_Box_Difference(int hit, int moving, int axis);
    // What the scan of block n (checked by the caller) in direction d looks at, as plain values.
    void Fill_Scan(int n, int d, rules::ScanBoard& board, rules::ScanProbe& probe) const;
    // Block and wall stop: slide block n so its dummy's resting place becomes its centre; `other`
    // is the centre of what stopped it, `start` the dummy's place before the swipe.
    void Slide_Box(int n, eng::Vec2 other, eng::Vec2 start);
    void Update_Move_Label();

    // --- machine matching and consumption (machines.cpp) --------------------------------------
    bool Is_Tag_Same(int block, int machine);
    void Machine_Texture_Change(int machine);
    // Block n slides into machine m and is cut away; its key, if any, flies to the chained block.
    void Consume_Box(int n, int m, int direction, float pitch);
    // Chain k (1-based) of chained block L breaks after `wait` seconds.
    void Break_Chain(int L, int k, float wait);
    // After key k: the last key frees block L if it is still locked.
    void Unlock_If_Freed(int L, int k);

    // --- frame update, moves and level end (frame_update.cpp) ---------------------------------
    void update(float dt) override;
    void Check_Level_Complated();
    // A level-end test or an end popup is scheduled (the settings button waits for it).
    bool Level_End_Pending() const;
    void Raw_Sweep_Step();

    // --- robots (robots.cpp) -------------------------------------------------------------------
    void Roboat_Pacing();
    // Block n's dummy met robot r while sliding in `direction`: bounce back to `start`.
    void Roboat_Bump(int r, int n, int direction, float pitch, float standOff, eng::Vec2 start,
                     eng::Vec2 front);
    void Roboat_Bump_Effect(int r, int direction);

    // --- level complete (level_complete.cpp) --------------------------------------------------
    void Level_Complated_Popup();
    bool Complete_Touch(eng::Vec2 layerPoint);  // its buttons; true when one was hit
    void Complete_Video_Paid();
    // A new scene holding a new play scene replaces the running one (0.25 s fade through black).
    static void Start_Play_Scene();

    // --- out of moves (out_of_moves.cpp) ------------------------------------------------------
    void Create_Out_Of_Move_Popup();
    bool Out_Of_Move_Touch(eng::Vec2 layerPoint);
    void Out_Of_Move_Video_Paid();
    void Grant_Moves();  // Total_Moves <- 3, shown on Move_Label

    // --- boosters and guided hints (boosters.cpp) ---------------------------------------------
    void Display_Popup_In(int k);
    void Display_Popup_Out();
    void Create_Bomb_Hint(int n);
    void Create_Raw_Hint(int m);
    void Check_InterSect_Raw_Hint(int side, int m);
    void Hint_Jelly_Bomb();
    void Hint_Eatter();
    void Create_Hint();
    void Hint_Pos_Method();
    // Touches with no popup open: tutorials, settings button, booster buttons, the Box Eater's
    // machine pick, then the block pick.
    void Booster_Touch(eng::Vec2 world);
    void Booster_Button_Rule(int k);
    void Arm_Booster(int k);        // pay and arm booster k (0 Jelly Bomb, 1 Box Eater)
    void Tutorial_Purchase(int k);  // the tutorial's own button
    void Build_Booster_Tutorial(int k);
    void Point_Hand(int fromSquare, int toSquare);

    // --- in-level popups, touch dispatch, back key (popups.cpp) -------------------------------
    void Create_Free_Coin();
    void Create_Video_Error();
    void Create_Rate_Us();
    void Setting_Panel();
    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void Get_Rewards_Ads();
    void onKeyReleased(eng::KeyCode key);
    bool Free_Coin_Touch(eng::Vec2 layerPoint);
    bool Video_Error_Touch(eng::Vec2 layerPoint);
    bool Rate_Us_Touch(eng::Vec2 layerPoint);
    bool Setting_Touch(eng::Vec2 layerPoint);
    void Free_Coin_Video_Paid();
    void Open_Store_Page();
    void Open_Shop();  // the shop panel over the scene, tagged kTagShopPanel
    void Go_Home(float delay);  // the home screen after `delay`, through a 0.2 s fade
    // Shared popup pieces (popup_parts.cpp).
    static eng::Vec2 Design_Point(float x, float y);  // (x·sx, y·sy)
    bool Is_Popup_Open(int tag) const;
    bool Is_Popup_Live(int tag) const;  // open and not closing
    eng::Layer* Open_Popup_Layer(int tag, int z);      // null when that tag is open already
    eng::Sprite* Add_Popup_Sprite(eng::Layer* layer, const std::string& picture, float x, float y, int tag = -1);
    eng::Sprite* Add_Popup_Sprite(eng::Layer* layer, const popup_layout::Piece& piece, int tag = -1);
    eng::Sprite* Add_Dimmer(eng::Layer* layer);
    // A popup's own coin counter: the coin icon at `at` with the balance label on it.
    eng::Sprite* Add_Coin_Counter(eng::Layer* layer, eng::Vec2 at, int balance, const popup_layout::Text& style,
                                  bool narrowWhenWide, eng::Label** label);
    static eng::Label* Make_Label(const std::string& text, float size);
    // A label in a popup text style (its size, fill and outline; the caller places it).
    static eng::Label* Make_Label(const std::string& text, const popup_layout::Text& style);
    static void Pop_In(eng::Node* node, float t, eng::Action* then = nullptr);
    static void Fade_Scale_In(eng::Node* node);
    // After `wait` seconds the popup shrinks in d seconds and removes itself.
    void Shrink_Popup(int tag, float d, float wait = 0);
    void Close_Popup(int tag, float d, float f);    // sound, dimmer fade, shrink, touches off d
    void Forget_Popup(int tag);                     // clears the fields into a leaving popup
    static bool Button_Hit(eng::Node* button, eng::Vec2 layerPoint);
    static void Press_Button(eng::Node* button);    // tap sound and press animation
    // A video button: the rewarded video for the popup `askerTag`, or the video-error popup.
    void Ask_Reward_Video(int askerTag);
    void Start_Reward_Video(int askerTag);
    void Drop_Reward_Request();

    // --- coin flights (coin_flights.cpp) ------------------------------------------------------
    void Diamond_Effets();
    void Diamond_Effets_2();
    void posCheck(int k);
    void posCheck_2(int k);
    void Refresh_Coin_Labels();  // the labels a gain flight ends on
    void Show_Coin_Balance(eng::Label* label, bool narrowWhenWide);

    // ============================================================================================
    // Fields, grouped by what they serve; each group keeps the fields' own names and order.
    // Everything starts zeroed; init gives the first values.
    // ============================================================================================

    // The scene's frame: the layers everything hangs on, and the input listeners.
    struct Stage_Fields {
        GameHelper* Game_Helper = nullptr;
        eng::Layer* Board_Layer = nullptr;
        eng::Sprite* Background_Sprite = nullptr;
        eng::Size Visible_Size;
        eng::ColorLayer* Black_Bar_Layer = nullptr;
        eng::TouchListener* Touch_Listener = nullptr;
        eng::KeyListener* Key_Listener = nullptr;
    };
    Stage_Fields Stage;

    // The top panel: the settings button and the coin, level and moves boxes with their labels.
    struct Hud_Fields {
        eng::Sprite* Upper_Setting_Button = nullptr;
        eng::Sprite* Upper_Panel = nullptr;
        eng::Sprite* Upper_Coin_Icon = nullptr;
        eng::Sprite* Upper_Level_Panel = nullptr;
        eng::Sprite* Upper_Move_Panel = nullptr;
        eng::Label* Coin_Label = nullptr;
        eng::Label* Level_Label = nullptr;
        eng::Label* Move_Label = nullptr;
    };
    Hud_Fields Hud;

    // The level as Read_Plist_Data found it; Total_Moves counts down during play.
    struct Level_Fields {
        int Box_Diff = 0;  // the scene's copy; the geometry layer keeps the global ::Box_Diff
        float Square_Scale = 0;
        int Total_Square = 0, Total_Machine = 0, Total_Box = 0, Total_Moves = 0, Total_Roboat = 0;
        bool Is_Roboat_View = false, Is_Lock_View = false;
        std::vector<int> Machine_Split_Count, Machine_Color, Machine_Color_Double;
        std::vector<bool> Machine_Double;
        std::vector<int> Box_Color, Box_Is_Single, Box_Up_Down;
        std::vector<int> Roboat_Machine_Value, Roboat_Machine_Pos_Start, Roboat_Machine_Pos_End;
        std::vector<int> Box_Key_Grid, Box_Chain_Grid;
        int Chain_Count[kMaxObjects] = {};
        // The level's data is complete and every board list long enough.
        bool Level_Is_Usable = false;
    };
    Level_Fields Level;

    // The board's sprites (object k at index k − 1), its tags and its mirroring.
    struct Board_Fields {
        eng::Label* Square_Number_Label[kMaxObjects] = {};
        eng::Sprite* Square_Sprite[kMaxObjects] = {};
        eng::Sprite* Roboat_Sprite[kMaxObjects] = {};
        eng::Sprite* Roboat_Dummy[kMaxObjects] = {};
        eng::ProgressBar* Box_Sprite[kMaxObjects] = {};
        eng::Sprite* Box_Dummy[kMaxObjects] = {};
        eng::Sprite* Machine_Sprite[kMaxObjects] = {};
        eng::Sprite* Machine_Anim_Sprite[kMaxObjects] = {};
        eng::Sprite* Machine_Top_Sprite[kMaxObjects] = {};
        eng::Animation* Machine_Animation[kMaxObjects] = {};  // retained by the scene
        eng::Sprite* Key_Icon_Sprite[kMaxObjects] = {};                // [block number − 1]
        eng::Sprite* Chain_Sprite[kMaxObjects][kMaxChains] = {};       // [block number][chain index]
        eng::Sprite* Lock_Sprite[kMaxObjects][kMaxChains] = {};        // [block number][chain index]
        bool Board_Ready = false;
        int Box_Tag_Counter[6] = {};
        std::vector<std::string> Machine_Tag_Base;
        float Flipped_Square_X[kMaxObjects] = {};
        float Flipped_Box_X[kMaxObjects] = {};
        float Flipped_Machine_X[kMaxObjects] = {};
        float Flip_Min_Max[6] = {};
        bool Is_Flipped = false;
    };
    Board_Fields Board;

    // The play rules' own state: block selection and sliding, keys, robots, the level end.
    struct Rule_Fields {
        int Selected_Box = 0;
        eng::Vec2 Touch_Start;
        int Swipe_Direction = 0;
        float Slide_Duration = 0;
        int Keys_Collected = 0;
        int Roboat_Step[4] = {};
        bool Level_Complete_Opened = false;  // this scene has scheduled its level-complete popup
    };
    Rule_Fields Rules;

    // The two boosters (index 0 Jelly Bomb, 1 Box Eater): buttons, info bubbles, armed modes
    // and the Box Eater's sweep.
    struct Booster_Fields {
        int Booster_Price[2] = {};
        eng::Sprite* Booster_Button[2] = {};
        eng::Label* Booster_Price_Label[2] = {};
        eng::Label* Booster_Lock_Label[2] = {};
        eng::Sprite* Booster_Info_Popup[2] = {};
        eng::Label* Booster_Title_Label[2] = {};
        eng::Label* Booster_Info_Label[2] = {};
        bool Jelly_Bomb_Mode = false;
        bool Box_Eater_Mode = false;
        int Raw_Side = 0;
        eng::Sprite* Raw_Cutter_Sprite = nullptr;
        eng::Sprite* Raw_Cutter_Probe = nullptr;
        std::vector<int> Raw_Square_List;
        std::vector<int> Raw_Box_List;
        bool Raw_Sweep_Active = false;
        unsigned Machine_Sound_Id = 0;
    };
    Booster_Fields Boosters;

    // The level-1 hand and the booster tutorials of levels 6 and 10.
    struct Hint_Fields {
        int Hint_State = 0;
        eng::Sprite* Hint_Hand = nullptr;
        eng::Sprite* Bomb_Tutorial_Dimmer = nullptr;
        eng::Sprite* Bomb_Tutorial_Focus = nullptr;
        eng::Sprite* Bomb_Tutorial_Ring = nullptr;
        eng::Sprite* Eater_Tutorial_Dimmer = nullptr;
        eng::Sprite* Eater_Tutorial_Focus = nullptr;
        eng::Sprite* Eater_Tutorial_Ring = nullptr;
    };
    Hint_Fields Hints;

    // --- popups: each popup's nodes, and what it decided ------------------------------------------
    struct Complete_Fields {
        eng::Layer* Complete_Layer = nullptr;
        int32_t Level_Reward_Coins = 0;
        bool Video_Reward_Taken = false;
        eng::Sprite* Complete_Coin_Panel = nullptr;
        eng::Label* Complete_Reward_Label = nullptr;
        eng::Sprite* Complete_Coin_Button = nullptr;
        eng::Sprite* Complete_Continue_Button = nullptr;
        eng::Sprite* Complete_Coin_Icon = nullptr;
        eng::Label* Complete_Coin_Label = nullptr;
        // Set when this scene opened its level-complete popup: no second end popup in this scene.
        bool Level_Complete_Shown = false;
    };
    Complete_Fields Complete;

    struct Out_Of_Move_Fields {
        eng::Layer* Out_Of_Move_Layer = nullptr;
        int32_t Move_Price = 0;
        eng::Sprite* Out_Of_Move_Dimmer = nullptr;
        eng::Sprite* Out_Of_Move_Close_Button = nullptr;
        eng::Sprite* Out_Of_Move_Coin_Button = nullptr;
        eng::Sprite* Out_Of_Move_Video_Button = nullptr;
        eng::Sprite* Out_Of_Move_Coin_Icon = nullptr;
        eng::Label* Out_Of_Move_Coin_Label = nullptr;
    };
    Out_Of_Move_Fields Out_Of_Move;

    struct Free_Coin_Fields {
        eng::Layer* Free_Coin_Layer = nullptr;
        eng::Sprite* Free_Coin_Dimmer = nullptr;
        eng::Sprite* Free_Coin_Panel = nullptr;
        eng::Label* Free_Coin_Amount_Label = nullptr;
        eng::Sprite* Free_Coin_Video_Button = nullptr;
        eng::Sprite* Free_Coin_Close_Button = nullptr;
        eng::Sprite* Free_Coin_Coin_Icon = nullptr;
        eng::Label* Free_Coin_Coin_Label = nullptr;
        int32_t Free_Coin_Reward = 0;
    };
    Free_Coin_Fields Free_Coin;

    // The popup whose video button made the pending rewarded-video request, and that request.
    struct Reward_Video_Fields {
        int Reward_Asker_Tag = 0;
        uint64_t Reward_Asker_Request = 0;
    };
    Reward_Video_Fields Reward_Video;

    struct Video_Error_Fields {
        eng::Layer* Video_Error_Layer = nullptr;
        eng::Sprite* Video_Error_Dimmer = nullptr;
        eng::Sprite* Video_Error_Panel = nullptr;
        eng::Sprite* Video_Error_Okay_Button = nullptr;
    };
    Video_Error_Fields Video_Error;

    struct Rate_Us_Fields {
        eng::Layer* Rate_Us_Layer = nullptr;
        eng::Sprite* Rate_Us_Dimmer = nullptr;
        eng::Sprite* Rate_Us_Panel = nullptr;
        eng::Sprite* Rate_Us_Close_Button = nullptr;
        eng::Sprite* Rate_Us_Rate_Button = nullptr;
    };
    Rate_Us_Fields Rate_Us;

    struct Setting_Fields {
        eng::Layer* Setting_Layer = nullptr;
        eng::Sprite* Setting_Dimmer = nullptr;
        eng::Sprite* Setting_Panel_Sprite = nullptr;
        eng::Sprite* Setting_Close_Button = nullptr;
        eng::Sprite* Setting_Music_Button = nullptr;
        eng::Sprite* Setting_Sfx_Button = nullptr;
        eng::Sprite* Setting_Vibrate_Button = nullptr;
        eng::Sprite* Setting_Store_Button = nullptr;
        eng::Sprite* Setting_Rate_Button = nullptr;
        eng::Sprite* Setting_Home_Button = nullptr;
    };
    Setting_Fields Setting;

    // The coin flights: the gain flight to the top panel and the spend flight out of it.
    struct Coin_Flight_Fields {
        eng::Sprite* Coin_Fly_Sprite[kCoinFlight] = {};
        eng::Vec2 Coin_Fly_Point[kCoinFlight];
        eng::Sprite* Coin_Spend_Sprite[kCoinFlight] = {};
        eng::Vec2 Coin_Spend_Point[kCoinFlight];
        bool Coin_Overlap = false, Coin_Overlap_2 = false;
    };
    Coin_Flight_Fields Coins;

protected:
    Play_Area_Demo() = default;
    ~Play_Area_Demo() override;
};
